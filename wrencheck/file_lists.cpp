// The file areas: each area's directory exists, and the FILES.BBS of every
// area of filesbbs.adx holds, byte for byte, the list DELVE makes from the
// file database (the same line-making, formats/file_list_text.h). Each area
// of filesbbs.adx is walked once through filesbbs.dat, opened once; a walk
// that cannot end normally is a fault of filesbbs.dat.
#include <cerrno>
#include <set>
#include <unordered_map>

#include "formats/file_list_text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/read_locked.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

namespace {

// Lines of DOS text (CR LF, or a last line without one).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t nl = text.find('\n', from);
    const size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(from, end - from));
    from = end;
  }
  return lines;
}

// How many lines DELVE's list and the one on the disk differ in, line by line.
size_t lines_changed(const std::string& made, const std::string& old) {
  const std::vector<std::string> a = lines_of(made), b = lines_of(old);
  size_t same = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) same += a[i] == b[i];
  return std::max(a.size(), b.size()) - same;
}

void check_directories(const Board& b, Report* report) {
  Check& c = report->add("file area directories");
  size_t found = 0;
  for (const FileArea& a : b.file_areas) {
    if (a.download_path.empty()) continue;
    std::string why;
    const std::string dir = board_path(a.download_path, &why);
    if (dir.empty()) continue;  // the paths check names it
    if (dos_exists(dir))
      ++found;
    else
      c.fault("area " + std::to_string(a.number) + ": " + dir + " does not exist",
              "make the directory, or give the area its path: " + repair_recompile(b.repair_word));
  }
  c.detail = std::to_string(found) + " directories";
}

}  // namespace

void check_file_lists(Board* b, Report* report) {
  if (!b->prm_loaded) return;
  check_directories(*b, report);
  if (!b->adx.read) return;  // no file database (said by its check), or a version-17 board
  Check& dat = report->add(kFdbDataFile, b->system_dir + kFdbDataFile);
  Check& lists = report->add("FILES.BBS");
  uint64_t size = 0;
  std::string why;
  DosFile f(open_locked(dat.file, &size, &why));
  if (!f) {
    dat.not_done(why);
    lists.not_done(dat.file + ": " + why);
    return;
  }
  FdbWindow window(f.get());  // one for every walk: areas that follow each other are read once
  std::unordered_map<uint16_t, const FileArea*> by_number;  // the first area of each number
  for (const FileArea& a : b->file_areas) by_number.emplace(a.number, &a);
  std::set<std::string> taken;  // each list once, by the first record naming it
  size_t walks = 0, in_step = 0;
  for (const FdbArea& rec : b->fdb_areas) {
    const std::string area = "area " + std::to_string(rec.area);
    auto found = by_number.find(rec.area);
    if (found == by_number.end()) {
      lists.fault(area + " of filesbbs.adx has no file area record", repair_recompile(b->repair_word));
      continue;
    }
    const std::string& stored = found->second->download_path;
    const std::string dir = stored.empty() ? "" : board_path(stored, &why);
    if (dir.empty() || !taken.insert(dos_host_path(dir)).second) continue;
    std::string made, extra, line;
    bool too_long = false;
    ++walks;
    const int walked = walk_fdb_area(&window, rec, false, [&](const FdbEntry& e) {
      if (!file_list_lines(e, &extra, &line)) return 1;
      append_dos_text(line, &made);
      if (made.size() <= kCheckFileLimit) return 1;
      too_long = true;
      return -1;
    });
    if (too_long) {
      lists.not_done(area + ": the list runs past " + std::to_string(kCheckFileLimit >> 20) + " MiB");
      continue;
    }
    if (walked != 1 && fdb_status == kFdbRead) {
      dat.not_done(dos_strerror(fdb_errno));
      lists.not_done(dat.file + ": " + dos_strerror(fdb_errno));
      return;
    }
    if (walked != 1)
      dat.fault(area + ": " + fdb_status_text(fdb_status) + " (offset " + std::to_string(fdb_status_offset) +
                    ")",
                kRepairBackup);
    const std::string bbs = dir + "FILES.BBS";
    ReadBoardFile old = read_board_file(bbs);
    const size_t count = lines_of(made).size();
    if (!old.read && old.missing) {
      lists.fault(area + ": " + bbs + " is missing (DELVE writes " + std::to_string(count) +
                      (count == 1 ? " line)" : " lines)"),
                  repair_delve(b->repair_word));
    } else if (!old.read) {
      lists.not_done(bbs + ": " + old.why);
    } else if (old.bytes != made) {
      lists.fault(area + ": " + bbs + ": DELVE would change " +
                      std::to_string(lines_changed(made, old.bytes)) + " of its lines",
                  repair_delve(b->repair_word));
    } else {
      ++in_step;
    }
  }
  dat.detail = std::to_string(walks) + " areas walked";
  lists.detail = std::to_string(in_step) + " lists in step";
}
