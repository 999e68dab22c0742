// The user file, read once from its start: whole records only, the form of
// every record (previous or current), and the names whose index key repeats
// an earlier record's (NAMEDEX leaves them out of user.ndx). The same pass
// gathers what the LREAD.DAT check needs: every caller_id and, for a file
// of the previous form, the last-read values.
#include <algorithm>
#include <cerrno>
#include <map>

#include "CBT/cbtree.h"
#include "common/le.h"
#include "formats/index_data.h"
#include "formats/index_keys.h"
#include "formats/user_file.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

namespace {

// The order of user.ndx: keys it finds equal are one name.
struct IndexOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
  }
};

constexpr size_t kBatch = 64;  // records a read

}  // namespace

void check_users(Board* b, Report* report) {
  if (!b->prm_loaded) return;
  Check& c = report->add("USER.DAT");
  FILE* f = user_file(b);
  c.file = b->users_path;
  if (!f) return c.not_done(b->users_why);
  find_lread_files(b);
  cbkeyfold(CB_FOLD_UPPER);
  const uint64_t size = b->users_size;
  const bool hide = ranges_touch(usr_password_places(size), kUsrName, kUsrName + kUsrNameSize);
  const size_t areas = b->lread_numbers.size();
  const uint64_t records = size / kUsrSize;
  b->values_held = areas > 0 && records * areas * 2 <= kValuesHeld;

  std::map<std::string, uint64_t, IndexOrder> first_with_key;
  bool keys_complete = true;
  uint64_t current = 0, r = 0;
  std::vector<uint8_t> batch(kBatch * kUsrSize);
  std::string key;
  if (dos_fseek(f, 0, SEEK_SET) != 0) return c.not_done(dos_strerror(errno));
  for (bool more = true; more;) {
    size_t got = 0;
    errno = 0;
    more = read_usrs(f, batch.data(), kBatch, &got) == 1;
    for (size_t k = 0; k < got; ++k, ++r) {
      const uint8_t* rec = &batch[k * kUsrSize];
      if (usr_has_wren_marker(rec)) {
        ++current;
        // The values are compared only for a file of the previous form.
        if (b->values_held) std::vector<uint16_t>().swap(b->lastread);
        b->values_held = false;
      }
      name_key(usr_name(rec), &key);
      auto known = first_with_key.find(key);
      if (known != first_with_key.end()) {
        c.fault("record " + std::to_string(r) + " " + (hide ? kHiddenText : "\"" + key + "\"") +
                    " has the index key of record " + std::to_string(known->second) + ": user.ndx leaves it out",
                kRepairDuplicate);
      } else if (first_with_key.size() < kUnindexedNamesHeld) {
        first_with_key.emplace(key, r);
      } else {
        keys_complete = false;
      }
      if (b->caller_ids.size() < kUsersHeld)
        b->caller_ids.emplace_back(le32(rec + kUsrCallerId), uint32_t(r));
      else
        b->ids_complete = false;
      if (b->values_held)
        for (uint16_t n : b->lread_numbers) b->lastread.push_back(usr_lastread(rec, n));
    }
  }
  if (usr_status != kUsrEnd) return c.not_done(dos_strerror(errno ? errno : EIO));
  if (!keys_complete) c.count_exact = false;
  std::sort(b->caller_ids.begin(), b->caller_ids.end());
  b->user_count = r;
  b->users_read = true;
  b->previous_form = current == 0;
  if (size % kUsrSize != 0)
    c.fault(std::to_string(size % kUsrSize) + " bytes after the last whole record", kRepairBackup);
  if (current != 0 && current != r)
    c.fault(std::to_string(r - current) + " of " + std::to_string(r) + " records still in the previous form",
            repair_userfix(b->system_dir));
  c.detail = std::to_string(r) + " records, " + (current == r && r > 0 ? "current" : "previous") + " form";
  check_lread_files(b, report);
}
