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
// for the disk per area, most of a run's time. So the finished lists of up
// to 1024 areas wait, written but not yet forced, each with the old list
// for FILES.BAK under a second name (or a copy), locked and under their
// temporary names; then, for all of them together: their file systems are
// forced (syncfs), every FILES.BAK is renamed into place, the file systems
// forced again, every FILES.BBS renamed into place, and the file systems
// forced once more; only then does an older FILES.BAK of an area that had
// no FILES.BBS go. Each step waits for the sync before it and is not taken
// for an area whose sync failed, so at every instant, a power cut included,
// every list is whole under FILES.BBS or FILES.BAK, no renamed file comes
// back empty and no area has fewer lists than before. A failure fails that
// area alone: it is reported, the area keeps its old list, and the others
// go on.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "delve/delve.h"
#include "formats/file_db.h"
#include "delve/file_list.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

// filesbbs.adx as far as the run has read it: every area's lookup goes on
// from where the last one stopped.
FdbAreaIndex adx_index;

// The file database, opened ahead of the areas and kept to the end of the
// run.
ReadFile adx_file, dat_file;

// How many areas' lists wait together: four open files each, within the
// process's limit of open files (raised to its hard limit when that helps,
// leaving room for the rest of the run), and at most 1024: each wait for
// the disk serves that many areas, and a waiting list holds no buffer.
size_t batch_size() {
  constexpr rlim_t kMost = 1024 * 4 + 64;
  static const size_t size = [] {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return size_t(48);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kMost) {
      struct rlimit raised = limit;
      raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kMost ? kMost : limit.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    rlim_t files = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMost ? kMost : limit.rlim_cur;
    return files > 68 ? size_t(files - 64) / 4 : size_t(1);
  }();
  return size;
}

// One area's new list and what becomes of its old one.
struct PendingList {
  long area = 0;
  std::string bbs, bak;
  ReplaceFile list;    // the new FILES.BBS
  ReplaceFile backup;  // the old FILES.BBS (a second name of it, or a copy) for FILES.BAK
  bool has_backup = false;  // else an older FILES.BAK goes, if there is one
  bool backup_in_place = false;  // FILES.BAK is the old FILES.BBS already
  bool failed = false;   // given up while committed (reported)
  bool renamed = false;  // the new list is FILES.BBS
};

std::vector<std::unique_ptr<PendingList>> pending;

// The lists of this run, each once: the directory (device and inode, so
// that every spelling and every way to it is one) and the list's name in
// upper case, with the area that took it.
std::map<std::tuple<dev_t, ino_t, std::string>, long> lists_taken;

// What a list holds back before it writes: one write for most lists.
constexpr size_t kListChunk = 64 * 1024;

// DOS text mode: every line end goes out as CR LF.
int put_list(ListFile* list, const std::string& text) {
  for (size_t from = 0; from < text.size();) {
    const size_t nl = text.find('\n', from);
    const size_t end = nl == std::string::npos ? text.size() : nl;
    list->held.append(text, from, end - from);
    if (nl == std::string::npos) break;
    list->held.append("\r\n", 2);
    from = nl + 1;
  }
  return list->held.size() < kListChunk ? 1 : flush_list(list);
}

// A line to FILES.BBS and the console.
int put_line(ListFile* list, const std::string& line) {
  if (put_list(list, line) != 1) return -1;
  say(line);
  return 1;
}

std::string padded(const std::string& name, size_t width) {
  return name.size() >= width ? name : name + std::string(width - name.size(), ' ');
}

bool gives_file_line(const FdbEntry& e) {
  return !e.file_name.empty() && (e.flags & (kFdbFile | kFdbFileAlt)) &&
         !(e.flags & (kFdbNoFileLine | kFdbNoFileLineAlt));
}

// Whether the old list holds `n` bytes at list->at that are `bytes`: read
// a piece at a time, so any length takes the same memory.
bool old_list_holds(const ListFile& list, const char* bytes, size_t n) {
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

// One open file on each file system the pending lists are on (they may be
// on several drives), for replace_sync_fs. Closes them when it goes.
struct FileSystems {
  std::vector<int> fds;
  bool complete = true;  // one for each of them
  FileSystems() {
    std::vector<dev_t> devs;
    for (const auto& p : pending) {
      struct stat st {};
      int fd = p->list.fd;
      if (::fstat(fd, &st) != 0) st.st_dev = dev_t(-1) - devs.size();  // on its own, to be safe
      bool seen = false;
      for (dev_t d : devs) seen = seen || d == st.st_dev;
      if (seen) continue;
      devs.push_back(st.st_dev);
      int copy = ::dup(fd);
      if (copy >= 0) fds.push_back(copy);
      complete = complete && copy >= 0;
    }
  }
  ~FileSystems() {
    for (int fd : fds) ::close(fd);
  }
  FileSystems(const FileSystems&) = delete;
  FileSystems& operator=(const FileSystems&) = delete;
  // Forces every one to the disk: 0, or the errno of a failure.
  int sync() const {
    int error = complete ? 0 : EMFILE;
    for (int fd : fds)
      if (replace_sync_fs(fd) != 0 && error == 0) error = errno ? errno : EIO;
    return error;
  }
};

// A file of the area that DELVE will not touch: the console says so, the
// error stream why.
void refuse_file(long area, const std::string& name, const std::string& why) {
  say(quoted(name) + " is refused\n");
  refuse(area, name, why);
}

// A replacement of the area's `name` failed: in use, refused (with the
// platform's reason), or `message`.
void report_failure(long area, const ReplaceFile& r, const std::string& name, const std::string& message) {
  if (r.status == kReplaceInUse)
    in_use(area, name);
  else if (r.status != kReplaceFailed)
    refuse_file(area, name, replace_reason(r));
  else
    fail_area(area, message, r.error, name);
}

// Commits the pending lists in steps (see the top of the file). A failure
// gives that area up, reported; the others go on.
void commit_pending() {
  if (pending.empty()) return;
  // Reported, the area is given up: its temporary files go.
  const auto give_up = [](PendingList& p) {
    p.failed = true;
    replace_abandon(&p.list);
    replace_abandon(&p.backup);
  };
  const auto list_failed = [&give_up](PendingList& p) {
    report_failure(p.area, p.list, p.bbs, "cannot write " + quoted(p.bbs) + "\n");
    give_up(p);
  };
  const auto backup_failed = [&give_up](PendingList& p) {
    report_failure(p.area, p.backup, p.bak, "cannot rename " + quoted(p.bbs) + " to " + quoted(p.bak) + "\n");
    give_up(p);
  };
  FileSystems fs;
  // Should that fail, each file is forced on its own, to learn which failed.
  const bool synced = fs.sync() == 0;
  for (auto& pp : pending) {
    PendingList& p = *pp;
    if (synced) {
      replace_mark_synced(&p.list);
      if (p.has_backup) replace_mark_synced(&p.backup);
    } else if (replace_sync(&p.list) != 1) {
      list_failed(p);
    } else if (p.has_backup && replace_sync(&p.backup) != 1) {
      backup_failed(p);
    }
  }
  // The files renamed over are closed together, on threads.
  std::vector<int> replaced;
  const auto take_final = [&replaced](ReplaceFile* r) {
    const int fd = replace_take_final(r);
    if (fd >= 0) replaced.push_back(fd);
  };
  bool backups = false;
  for (auto& pp : pending) {
    PendingList& p = *pp;
    if (p.failed || !p.has_backup) continue;
    take_final(&p.backup);
    if (replace_rename(&p.backup) == 1)
      backups = true;
    else
      backup_failed(p);
  }
  // The older FILES.BAKs renamed over go while the disk takes the renames:
  // their closes wait for the disk to discard their blocks.
  Closing closing;
  start_closing(&replaced, &closing);
  // Every FILES.BAK named on the disk before its FILES.BBS is replaced.
  if (int error = backups ? fs.sync() : 0)
    for (auto& pp : pending)
      if (!pp->failed && pp->has_backup) {
        fail_area(pp->area, "cannot sync " + quoted(pp->bak) + "\n", error, pp->bak);
        give_up(*pp);
      }
  bool lists = false;
  for (auto& pp : pending) {
    PendingList& p = *pp;
    if (p.failed) continue;
    // The old list stays locked through the rename: where it can, the
    // platform exchanges the names and checks what took FILES.BBS. Its
    // close is cheap, FILES.BAK keeping the file.
    if (replace_rename(&p.list) != 1) {
      list_failed(p);
    } else {
      lists = p.renamed = true;
    }
  }
  // The new names on the disk: then, and only then, an older FILES.BAK
  // without a list to back up goes.
  const int error = lists ? fs.sync() : 0;
  for (auto& pp : pending) {
    PendingList& p = *pp;
    if (!p.renamed) continue;
    if (error) {
      fail_area(p.area, "cannot sync " + quoted(p.bbs) + "\n", error, p.bbs);
    } else if (!p.has_backup && !p.backup_in_place && dos_exists(p.bak) && dos_remove(p.bak) != 0) {
      const int failed = errno;
      fail_area(p.area, "cannot delete " + quoted(p.bak) + "\n", failed, p.bak);
    }
    mark_done(p.area);  // unless it failed
  }
  close_all(&replaced);
  finish_closing(&closing);
  // Given up: the lists that failed (their temporary files go).
  pending.clear();
}

// An abnormal end in an area (the file `name` failed): the lists before it
// are committed first.
int end_area(long area, const std::string& message, int error, const std::string& name) {
  commit_pending();
  return abnormal_end(area, message, error, name);
}

// How many names the old list has besides FILES.BBS and those a stopped run
// of DELVE gave it (FILES.BAK, FILES.BAK.tmp); -1 when it cannot be told.
long other_names(const PendingList& p) {
  struct stat st {};
  if (::fstat(p.list.final_fd, &st) != 0) return -1;
  long others = long(st.st_nlink) - 1;
  for (const std::string& name : {p.bak, replace_temp_name(p.bak)}) {
    struct stat o {};
    const std::string host = dos_host_path(name);
    if (!host.empty() && ::lstat(host.c_str(), &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino) --others;
  }
  return others;
}

// The old list becomes FILES.BAK under a second name, or as a copy where it
// cannot have one, so that FILES.BBS never goes missing: the backup is
// always the last complete list. A second name writes nothing and leaves no
// file to free when FILES.BBS is renamed over. A run stopped between the
// two renames left FILES.BAK naming the old list already. Without an old
// list an older FILES.BAK goes (once the new list is in place). The old
// list is read only through the descriptor that holds its lock, and one
// with a name elsewhere (a hard link: a file of someone else's, maybe) is
// never copied or linked into a backup: the area is refused. 1, or -1
// after the area failed (reported).
int copy_old_list(PendingList* p) {
  if (!p->list.final_exists) return 1;
  if (p->list.final_fd < 0) {
    refuse_file(p->area, p->bbs, "not a regular file DELVE can lock; it is left as it is");
    return -1;
  }
  const long others = other_names(*p);
  if (others != 0) {
    refuse_file(p->area, p->bbs,
                others < 0 ? std::string(std::strerror(errno))
                           : "it has other names (hard links); it is not copied into FILES.BAK, the area is left as it is");
    return -1;
  }
  if (replace_names_final_of(p->list, p->bak)) {
    p->backup_in_place = true;
    return 1;
  }
  p->has_backup = true;
  const int linked = replace_open_link_of(&p->backup, p->list, p->bak);
  if (linked == 1) return 1;
  if (linked == 0 && replace_open_copy_of(&p->backup, p->list, p->bak) == 1 && replace_flush(&p->backup) == 1)
    return 1;
  if (p->backup.error == 0) p->backup.error = errno ? errno : EIO;
  report_failure(p->area, p->backup, p->bak, "cannot rename " + quoted(p->bbs) + " to " + quoted(p->bak) + "\n");
  return -1;
}

// Whether the list of `dir` was taken by an area before in this run; the
// console then says so. Each list is written once per run, by the first
// area record naming it: the list from before the run stays its backup.
bool taken_before(long area, const std::string& dir, const std::string& bbs) {
  // The directory as the file system knows it (dir always has a drive).
  const size_t sep = dir.find_last_of("\\/");
  const size_t cut = sep == std::string::npos ? std::min<size_t>(2, dir.size()) : sep + 1;
  const std::string host = dos_host_path(dir.substr(0, cut));
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return false;
  std::string name = dir.substr(cut) + "FILES.BBS";
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  const auto [at, added] = lists_taken.emplace(std::make_tuple(st.st_dev, st.st_ino, name), area);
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
  if (e.flags & kFdbPassedOver) return 1;
  if (gives_file_line(e)) {
    if (e.has_extra && put_list(list, e.extra) != 1) return -1;
    if (e.has_desc) return put_line(list, padded(e.file_name, 13) + "  " + e.desc + "\n");
    return put_line(list, padded(e.file_name, 13) + "    ** No Description **\n");
  }
  if (e.flags & kFdbComment) return put_line(list, e.has_desc ? e.desc + "\n" : " \n");
  return 1;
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

void open_file_database(std::vector<std::string>* held) {
  adx_file.name = system_dir + kFdbAreaFile;
  dat_file.name = system_dir + kFdbDataFile;
  for (ReadFile* f : {&adx_file, &dat_file})
    if (!f->open() && f->error == EWOULDBLOCK) held->push_back(f->name);
  // The walks read the whole file by and by: in large pieces.
  static char dat_buffer[64 * 1024];
  if (dat_file.f) (void)std::setvbuf(dat_file.f.get(), dat_buffer, _IOFBF, sizeof dat_buffer);
}

int area_record_at(uint64_t index, uint16_t* area) {
  FILE* adx = adx_file.open();
  if (!adx) return end_area(kNoArea, "Unable to open " + quoted(adx_file.name) + "\n", adx_file.error, adx_file.name);
  std::clearerr(adx);
  FdbArea rec;
  const uint64_t at = index * kFdbAreaSize;
  if (at > uint64_t(LONG_MAX)) return 0;
  int got = -1;
  if (dos_fseek(adx, long(at), SEEK_SET) != 0 || ((got = read_fdb_area(adx, &rec)) != 1 && std::ferror(adx))) {
    // A read error is not the end of the area list.
    const int read_error = errno;
    return end_area(kNoArea, "Unable to read " + quoted(adx_file.name) + "\n", read_error, adx_file.name);
  }
  if (got != 1) return 0;  // a short read: the end of the list
  *area = rec.area;
  return 1;
}

std::string walk_end_reason(uint16_t area) {
  const std::string at = " at offset " + std::to_string(fdb_status_offset);
  const std::string why = fdb_status == kFdbCycle    ? "comes back to the entry" + at
                          : fdb_status == kFdbRounds ? "goes round" + at
                                                     : "meets an entry cut short" + at;
  return "the walk of area " + std::to_string(area) + " " + why + "; its list ends there";
}

int finish_file_lists() {
  commit_pending();
  adx_file.close();
  dat_file.close();
  return 1;
}

int write_file_list(long area, const std::string& dir) {
  const std::string& adx_name = adx_file.name;
  FdbArea rec;
  FILE* adx = adx_file.open();
  if (!adx) return end_area(area, "Unable to open " + quoted(adx_name) + "\n", adx_file.error, adx_name);
  std::clearerr(adx);
  int found = find_fdb_area(adx, area, &rec, &adx_index);
  const int read_error = errno;
  if (found < 0) return end_area(area, "Unable to read " + quoted(adx_name) + "\n", read_error, adx_name);
  if (found == 0) return 1;
  // A database that cannot be read ends the run before the old list is
  // touched: FILES.BBS and FILES.BAK stay as they were.
  const std::string& dat_name = dat_file.name;
  FILE* dat = dat_file.open();
  if (!dat) return end_area(area, "Unable to open " + quoted(dat_name) + "\n", dat_file.error, dat_name);
  std::clearerr(dat);

  auto p = std::make_unique<PendingList>();
  p->area = area;
  p->bbs = dir + "FILES.BBS";
  p->bak = dir + "FILES.BAK";
  if (taken_before(area, dir, p->bbs)) return 1;
  if (pending.size() >= batch_size()) commit_pending();
  // Every run spells these two, and so their temporary names, the same.
  p->list.temp_as_spelled = p->backup.temp_as_spelled = true;
  ReplaceFile& out = p->list;
  int opened = replace_open_fd(&out, p->bbs);
  // A list met under another name in one batch is locked by this run's own
  // waiting list: that one goes first.
  if (opened != 1 && out.status == kReplaceInUse && !pending.empty()) {
    commit_pending();
    opened = replace_open_fd(&out, p->bbs);
  }
  if (opened != 1) {
    report_failure(area, out, p->bbs, "Unable to open " + quoted(p->bbs) + "\n");
    return 1;
  }
  ListFile list;
  list.fd = out.fd;
  list.old_fd = out.final_fd;
  list.same = out.final_fd >= 0;

  int walked = walk_fdb_area(dat, rec, full_mode,
                             [&list](const FdbEntry& e) { return write_list_entry(&list, e); });
  if (walked != 1 && fdb_status == kFdbRead)
    return end_area(area, "Unable to read " + quoted(dat_name) + "\n", fdb_errno, dat_name);
  if ((walked != 1 && fdb_status == kFdbOutput) || flush_list(&list) != 1 ||
      (list.same && !same_as_old_list(list) && part_from_old_list(&list) != 1)) {
    fail_area(area, "cannot write " + quoted(p->bbs) + "\n", list.error, p->bbs);
    return 1;
  }
  if (list.same) {
    // FILES.BBS is this list already: nothing changes.
    replace_abandon(&out);
  } else {
    if (replace_flush(&out) != 1) {
      fail_area(area, "cannot write " + quoted(p->bbs) + "\n", out.error, p->bbs);
      return 1;
    }
    if (copy_old_list(p.get()) != 1) return 1;
  }
  if (walked != 1) {
    // What could be read is listed; the area fails all the same.
    report_walk_end(rec.area, dat_name);
    explain(host_of(dat_name), walk_end_reason(rec.area));
    mark_failed(area);
  }
  if (list.same)
    mark_done(area);
  else
    pending.push_back(std::move(p));
  return 1;
}
