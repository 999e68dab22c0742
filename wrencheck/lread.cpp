// Every message area's LREAD.DAT: whole 8-byte entries, each naming a
// caller_id some user holds, its two last-read values equal and, while the
// user file is of the previous form, equal to that user's own last-read
// value for the area (what MARKSEED copies from it). An area without
// LREAD.DAT has nothing to check.
#include <algorithm>
#include <map>
#include <set>

#include "common/le.h"
#include "formats/lread_file.h"
#include "platform/dos_path.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

namespace {

std::string lread_path(const MessageArea& a) {
  std::string why;
  const std::string dir = a.path.empty() ? "" : board_path(a.path, &why);
  return dir.empty() ? "" : dir + "LREAD.DAT";
}

}  // namespace

void find_lread_files(Board* b) {
  std::set<uint16_t> numbers;
  for (const MessageArea& a : b->message_areas) {
    const std::string path = lread_path(a);
    if (a.number < 256 && !path.empty() && dos_exists(path)) numbers.insert(a.number);
  }
  b->lread_numbers.assign(numbers.begin(), numbers.end());
}

void check_lread_files(Board* b, Report* report) {
  Check& c = report->add("LREAD.DAT");
  if (!b->users_read) return c.not_done("the user file was not read");
  const bool compare = b->previous_form && b->values_held;
  size_t files = 0, entries = 0;
  // Areas whose directories name one file share it, and MARKSEED leaves
  // the last of them its values: each file is checked once, as that area's.
  std::vector<std::pair<std::string, const MessageArea*>> lread_files;
  std::map<std::string, size_t> by_host;
  for (const MessageArea& a : b->message_areas) {
    const std::string path = lread_path(a);
    if (path.empty()) continue;
    auto [at, added] = by_host.emplace(dos_host_path(path), lread_files.size());
    if (added)
      lread_files.emplace_back(path, &a);
    else
      lread_files[at->second].second = &a;
  }
  for (const auto& [path, area] : lread_files) {
    const MessageArea& a = *area;
    if (!dos_exists(path)) continue;
    ReadBoardFile f = read_board_file(path);
    ++files;
    if (!f.read) {
      c.not_done(path + ": " + f.why);
      continue;
    }
    const std::string at = "area " + std::to_string(a.number) + " " + path;
    if (f.bytes.size() % kLreadEntrySize != 0)
      c.fault(at + ": " + std::to_string(f.bytes.size() % kLreadEntrySize) +
                  " bytes after the last whole entry",
              repair_markseed(b->system_dir));
    const std::vector<uint16_t>& numbers = b->lread_numbers;
    const size_t column =
        size_t(std::lower_bound(numbers.begin(), numbers.end(), a.number) - numbers.begin());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f.bytes.data());
    for (size_t i = 0; i + kLreadEntrySize <= f.bytes.size(); i += kLreadEntrySize, ++entries) {
      const uint32_t id = le32(p + i + kLreadCallerId);
      const uint16_t value = le16(p + i + kLreadValue);
      const std::string entry = at + ": entry " + std::to_string(i / kLreadEntrySize) + " (caller_id " +
                                std::to_string(id) + ")";
      if (value != le16(p + i + kLreadValueAgain))
        c.fault(entry + " holds two different last-read values", repair_markseed(b->system_dir));
      auto user =
          std::lower_bound(b->caller_ids.begin(), b->caller_ids.end(), std::make_pair(id, uint32_t(0)));
      if (user == b->caller_ids.end() || user->first != id) {
        if (b->ids_complete) c.fault(entry + " names no user", repair_markseed(b->system_dir));
        continue;
      }
      if (compare && column < b->lread_numbers.size() && b->lread_numbers[column] == a.number) {
        const uint16_t own = b->lastread[size_t(user->second) * b->lread_numbers.size() + column];
        if (own != value)
          c.fault(entry + " holds " + std::to_string(value) + " where the user's record holds " +
                      std::to_string(own),
                  repair_markseed(b->system_dir));
      }
    }
  }
  c.detail = std::to_string(files) + " files, " + std::to_string(entries) + " entries";
}
