// One area's FILES.BBS: every entry of the area's walk gives at most one line
// of the new list, written as FILES.BBS.tmp; once it is complete and on the
// disk the old list becomes FILES.BAK and the new one takes the name
// FILES.BBS. FILES.BBS is a board file in DOS text form (CR LF line ends);
// the console echo keeps the host's line ends.
//
// A list that comes out byte for byte as the FILES.BBS already there is not
// written: FILES.BBS and FILES.BAK stay exactly as they are. So a run after
// one that was killed, or a second run, keeps the list from before as
// FILES.BAK instead of rotating a list into it that FILES.BBS still holds.
//
// Forcing each file and directory to the disk one by one costs four waits
// for the disk per area, most of a run's time. So the finished lists of
// many areas wait together, written but not yet forced, each with the old
// list for FILES.BAK under a second name (or a copy), and are committed
// together (platform/batch_replace.h gives the order of the syncs and
// renames, and why every list stays whole under FILES.BBS or FILES.BAK at
// every instant). A failure fails that area alone: it is reported, the
// area keeps its old list, and the others go on.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "delve/delve.h"
#include "formats/file_db.h"
#include "delve/file_list.h"
#include "formats/file_list_text.h"
#include "platform/batch_replace.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"
#include "platform/replace_steps.h"

namespace {

// What a list holds back before it writes: one write for most lists.
constexpr size_t kListChunk = 64 * 1024;

// DOS text mode: every line end goes out as CR LF.
int put_list(ListFile* list, const std::string& text) {
  append_dos_text(text, &list->held);
  return list->held.size() < kListChunk ? 1 : flush_list(list);
}

// A line to FILES.BBS and the console.
int put_line(ListFile* list, const std::string& line) {
  if (put_list(list, line) != 1) return -1;
  say(line);
  return 1;
}

// Whether the old list holds `n` bytes at list->at that are `bytes`: read
// a piece at a time, so any length takes the same memory. Bytes past the
// end the old list had when it was locked are not looked for: a list that
// grew meanwhile is written anew, which is never wrong.
bool old_list_holds(const ListFile& list, const char* bytes, size_t n) {
  if (list.at > list.old_size || n > list.old_size - list.at) return false;
  char buf[16 * 1024];
  for (size_t done = 0; done < n;) {
    const size_t want = std::min(sizeof buf, n - done);
    const ssize_t got = dos_pread(list.old_fd, buf, want, off_t(list.at + done));
    if (got <= 0 || std::memcmp(buf, bytes + done, size_t(got)) != 0) return false;
    done += size_t(got);
  }
  return true;
}

// The list is not the old one after all: the bytes so far, which are the
// old list's, go to the new file first. 1, or -1 with list->error set.
int part_from_old_list(ListFile* list) {
  list->same = false;
  char buf[16 * 1024];
  for (uint64_t done = 0; done < list->at;) {
    const size_t want = size_t(std::min<uint64_t>(sizeof buf, list->at - done));
    const ssize_t got = dos_pread(list->old_fd, buf, want, off_t(done));
    if (got <= 0 || !write_whole(list->fd, buf, size_t(got))) {
      list->error = got == 0 ? EIO : errno ? errno : EIO;
      return -1;
    }
    done += uint64_t(got);
  }
  return 1;
}

// True when the whole list, now held, is the old list to the last byte.
bool same_as_old_list(const ListFile& list) {
  struct stat st {};
  return list.same && list.held.empty() && ::fstat(list.old_fd, &st) == 0 && uint64_t(st.st_size) == list.at;
}

// A file of the area that DELVE will not touch: the console says so, the
// error stream why.
void refuse_file(DelveRun& run, long area, const std::string& name, const std::string& why) {
  say(quoted(name) + " is refused\n");
  refuse(run.areas, area, name, why);
}

// A replacement of the area's `name` failed: in use, refused (with the
// platform's reason), or `message`.
void report_failure(DelveRun& run, long area, const ReplaceFile& r, const std::string& name,
                    const std::string& message) {
  if (r.status == kReplaceInUse)
    in_use(run.areas, area, name);
  else if (r.status != kReplaceFailed)
    refuse_file(run, area, name, replace_reason(r));
  else
    fail_area(run.areas, area, message, r.error, name);
}

// An abnormal end in an area (the file `name` failed): the lists before it
// are committed first.
int end_area(DelveRun& run, long area, const std::string& message, int error, const std::string& name) {
  batch_commit(&run.lists);
  return abnormal_end(run.areas, area, message, error, name);
}

// The directory `dos_dir` as the file system knows it, by its path: as
// spelled first, which is what dos_host_path names when that is there.
bool stat_dir(const std::string& dos_dir, struct stat* st) {
  const std::string spelled = dos_spelled_path(dos_dir);
  if (!spelled.empty() && ::stat(spelled.c_str(), st) == 0) return true;
  const std::string host = dos_host_path(dos_dir);
  return !host.empty() && ::stat(host.c_str(), st) == 0;
}

// Whether the list of `dir` was taken by an area before in this run; the
// console then says so. Each list is written once per run, by the first
// area record naming it: the list from before the run stays its backup.
// Asked before the list's replacement `out` opens (which would commit the
// lists waiting, were it to meet the lock of one), but from the directory
// it then works from, held for it here.
bool taken_before(DelveRun& run, long area, const std::string& dir, const std::string& bbs, ReplaceFile* out) {
  // The directory as the file system knows it (dir always has a drive).
  const size_t sep = dir.find_last_of("\\/");
  const size_t cut = sep == std::string::npos ? std::min<size_t>(2, dir.size()) : sep + 1;
  struct stat st {};
  if (replace_hold_dir_of(out, bbs, &st) != 1 && !stat_dir(dir.substr(0, cut), &st)) return false;
  std::string name = dir.substr(cut) + "FILES.BBS";
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  const auto [at, added] = run.lists_taken.emplace(std::make_tuple(st.st_dev, st.st_ino, name), area);
  if (added) return false;
  say("\nArea " + std::to_string(area) + ": " + quoted(bbs) + " holds the list of area " +
      std::to_string(at->second) + " in this run; it is not written again\n");
  return true;
}

}  // namespace

int flush_list(ListFile* list) {
  const size_t n = list->held.size();
  if (list->same && old_list_holds(*list, list->held.data(), n)) {
    list->at += n;
    list->held.clear();
    return 1;
  }
  if (list->same && part_from_old_list(list) != 1) return -1;
  bool written = write_whole(list->fd, list->held.data(), n);
  list->at += n;
  list->held.clear();
  if (written) return 1;
  list->error = errno ? errno : EIO;
  return -1;
}

int write_list_entry(ListFile* list, const FdbEntry& e) {
  if (!file_list_lines(e, &list->extra, &list->line)) return 1;
  if (e.has_extra && !list->extra.empty() && put_list(list, list->extra) != 1) return -1;
  return put_line(list, list->line);
}

void report_walk_end(uint16_t area, const std::string& dat_name) {
  std::string where = "offset " + std::to_string(fdb_status_offset) + " of " + quoted(dat_name);
  if (fdb_status == kFdbCycle)
    say("\nArea " + std::to_string(area) + ": a continuation leads back to the entry at " + where +
        "; the list ends there\n");
  else if (fdb_status == kFdbRounds)
    say("\nArea " + std::to_string(area) + ": the walk goes round through " + quoted(dat_name) +
        " (at offset " + std::to_string(fdb_status_offset) + "); the list ends there\n");
  else if (fdb_status == kFdbCutShort)
    say("\nArea " + std::to_string(area) + ": the entry at " + where +
        " is cut short; the list ends there\n");
}

void open_file_database(DelveRun& run, std::vector<std::string>* held) {
  run.adx_file.name = run.system_dir + kFdbAreaFile;
  run.dat_file.name = run.system_dir + kFdbDataFile;
  for (ReadFile* f : {&run.adx_file, &run.dat_file})
    if (!f->open() && f->error == EWOULDBLOCK) held->push_back(f->name);
  // The walks read the whole file by and by, in large pieces, through one
  // window (the file is locked: it does not change during the run).
  run.dat_window.f = run.dat_file.f.get();
}

int area_record_at(DelveRun& run, uint64_t index, FdbArea* rec) {
  ReadFile& adx_file = run.adx_file;
  FILE* adx = adx_file.open();
  if (!adx)
    return end_area(run, kNoArea, "Unable to open " + quoted(adx_file.name) + "\n", adx_file.error, adx_file.name);
  std::clearerr(adx);
  const uint64_t at = index * kFdbAreaSize;
  if (at > uint64_t(LONG_MAX)) return 0;
  int got = -1;
  const bool placed = adx_file.seek(at) == 0;
  if (placed) {
    got = read_fdb_area(adx, rec);
    adx_file.moved(kFdbAreaSize, got == 1);
  }
  if (!placed || (got != 1 && std::ferror(adx))) {
    // A read error is not the end of the area list.
    const int read_error = errno;
    return end_area(run, kNoArea, "Unable to read " + quoted(adx_file.name) + "\n", read_error, adx_file.name);
  }
  return got == 1 ? 1 : 0;  // a short read: the end of the list
}

int find_area_record(DelveRun& run, long area, FdbArea* rec) {
  ReadFile& adx_file = run.adx_file;
  FILE* adx = adx_file.open();
  if (!adx) return end_area(run, area, "Unable to open " + quoted(adx_file.name) + "\n", adx_file.error, adx_file.name);
  std::clearerr(adx);
  const int found = find_fdb_area(adx, area, rec, &run.adx_index);
  const int read_error = errno;
  adx_file.at_known = false;  // it seeks and reads on its own
  if (found < 0) return end_area(run, area, "Unable to read " + quoted(adx_file.name) + "\n", read_error, adx_file.name);
  return found;
}

std::string walk_end_reason(uint16_t area) {
  const std::string at = " at offset " + std::to_string(fdb_status_offset);
  const std::string why = fdb_status == kFdbCycle    ? "comes back to the entry" + at
                          : fdb_status == kFdbRounds ? "goes round" + at
                                                     : "meets an entry cut short" + at;
  return "the walk of area " + std::to_string(area) + " " + why + "; its list ends there";
}

int finish_file_lists(DelveRun& run) {
  batch_commit(&run.lists);
  run.adx_file.close();
  run.dat_file.close();
  return 1;
}

void report_list(DelveRun& run, const BackedUpFile& f) {
  const long area = f.tag;
  const std::string& bbs = f.file.path;
  const std::string& bak = f.backup_name;
  switch (f.status) {
    case kBatchOk:
      mark_done(run.areas, area);
      break;
    case kBatchFileFailed:
      report_failure(run, area, f.file, bbs, "cannot write " + quoted(bbs) + "\n");
      break;
    case kBatchBackupFailed:
      report_failure(run, area, f.backup, bak, "cannot rename " + quoted(bbs) + " to " + quoted(bak) + "\n");
      break;
    case kBatchNotLocked:
      refuse_file(run, area, bbs, "not a regular file DELVE can lock; it is left as it is");
      break;
    case kBatchOtherNames:
      refuse_file(run, area, bbs,
                  "it has other names (hard links); it is not copied into FILES.BAK, the area is left as it is");
      break;
    case kBatchNamesUnknown:
      refuse_file(run, area, bbs, std::strerror(f.error));
      break;
    case kBatchBackupNotSynced:
      fail_area(run.areas, area, "cannot sync " + quoted(bak) + "\n", f.error, bak);
      break;
    case kBatchFileNotSynced:
      fail_area(run.areas, area, "cannot sync " + quoted(bbs) + "\n", f.error, bbs);
      break;
    case kBatchOlderBackupKept:
      fail_area(run.areas, area, "cannot delete " + quoted(bak) + "\n", f.error, bak);
      break;
  }
}

int write_file_list(DelveRun& run, const FdbArea& rec, const std::string& dir) {
  const long area = rec.area;
  // A database that cannot be read ends the run before the old list is
  // touched: FILES.BBS and FILES.BAK stay as they were.
  const std::string& dat_name = run.dat_file.name;
  FILE* dat = run.dat_file.open();
  if (!dat) return end_area(run, area, "Unable to open " + quoted(dat_name) + "\n", run.dat_file.error, dat_name);
  std::clearerr(dat);

  auto p = std::make_unique<BackedUpFile>();
  p->tag = area;
  const std::string bbs = dir + "FILES.BBS";
  ReplaceFile& out = p->file;
  if (taken_before(run, area, dir, bbs, &out)) return 1;
  if (batch_open(&run.lists, p.get(), bbs, dir + "FILES.BAK") != 1) {
    report_failure(run, area, out, bbs, "Unable to open " + quoted(bbs) + "\n");
    return 1;
  }
  ListFile list;
  list.fd = out.fd;
  list.old_fd = out.final_fd;
  list.old_size = out.final_size;
  list.same = out.final_fd >= 0;

  if (run.dat_window.f != dat) run.dat_window = FdbWindow(dat);
  int walked = walk_fdb_area(&run.dat_window, rec, run.full_mode,
                             [&list](const FdbEntry& e) { return write_list_entry(&list, e); });
  if (walked != 1 && fdb_status == kFdbRead)
    return end_area(run, area, "Unable to read " + quoted(dat_name) + "\n", fdb_errno, dat_name);
  if ((walked != 1 && fdb_status == kFdbOutput) || flush_list(&list) != 1 ||
      (list.same && !same_as_old_list(list) && part_from_old_list(&list) != 1)) {
    fail_area(run.areas, area, "cannot write " + quoted(bbs) + "\n", list.error, bbs);
    return 1;
  }
  if (list.same) {
    // FILES.BBS is this list already: nothing changes.
    replace_abandon(&out);
  } else if (batch_add(&run.lists, std::move(p)) != 1) {
    return 1;  // reported
  }
  if (walked != 1) {
    // What could be read is listed; the area fails all the same.
    report_walk_end(rec.area, dat_name);
    explain(host_of(dat_name), walk_end_reason(rec.area));
    mark_failed(run.areas, area);
  }
  if (list.same) mark_done(run.areas, area);
  return 1;
}
