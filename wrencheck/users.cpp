// The user file, read once from its start: whole records only, the form of
// every record (previous or current), and the names whose index key repeats
// an earlier record's (NAMEDEX leaves them out of user.ndx). The same pass
// (formats/index_data.h) compares user.ndx's entries with the records, and
// gathers what the LREAD.DAT check needs: every caller_id and, for a file
// of the previous form, the last-read values.
#include <algorithm>
#include <cerrno>

#include "CBT/cbtree.h"
#include "common/le.h"
#include "formats/index_data.h"
#include "formats/index_keys.h"
#include "formats/user_file.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

void check_users(Board* b, Report* report) {
  if (!b->prm_loaded) return;
  Check& c = report->add("USER.DAT");
  FILE* f = user_file(b);
  c.file = b->users_path;
  if (!f) {
    user_index_compared(b, nullptr, b->users_path + ": " + b->users_why);
    return c.not_done(b->users_why);
  }
  find_lread_files(b);
  cbkeyfold(CB_FOLD_UPPER);
  const uint64_t size = b->users_size;
  const bool hide = ranges_touch(usr_password_places(size), kUsrName, kUsrName + kUsrNameSize);
  const size_t areas = b->lread_numbers.size();
  const uint64_t records = size / kUsrSize;
  b->values_held = areas > 0 && records * areas * 2 <= kValuesHeld;

  // One pass serves this check and user.ndx's.
  UserPass pass(b->user_index ? &b->user_entries : nullptr, size);
  bool keys_complete = true;
  uint64_t current = 0, r = 0;
  std::string why;
  const int read = pass.read(f, [&](long at, const uint8_t* rec, const std::string& key, long repeats) {
    r = uint64_t(at) + 1;
    if (usr_has_wren_marker(rec)) {
      ++current;
      // The values are compared only for a file of the previous form.
      if (b->values_held) std::vector<uint16_t>().swap(b->lastread);
      b->values_held = false;
    }
    if (repeats >= 0)
      c.fault("record " + std::to_string(at) + " " + (hide ? kHiddenText : "\"" + key + "\"") +
                  " has the index key of record " + std::to_string(repeats) + ": user.ndx leaves it out",
              kRepairDuplicate);
    else if (repeats == UserPass::kUnknown)
      keys_complete = false;
    if (b->caller_ids.size() < kUsersHeld)
      b->caller_ids.emplace_back(le32(rec + kUsrCallerId), uint32_t(at));
    else
      b->ids_complete = false;
    if (b->values_held)
      for (uint16_t n : b->lread_numbers) b->lastread.push_back(usr_lastread(rec, n));
  }, &why);
  if (read != 1) {
    user_index_compared(b, nullptr, b->users_path + ": " + why);
    return c.not_done(why);
  }
  DataReport compared;
  pass.finish(b->users_path, &compared);
  user_index_compared(b, &compared, "");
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
