// One area's FILES.BBS: every entry of the area's walk gives at most one line
// of the new list, written as FILES.BBS.tmp; once it is complete and on the
// disk the old list becomes FILES.BAK and the new one takes the name
// FILES.BBS. FILES.BBS is a board file in DOS text form (CR LF line ends);
// the console echo keeps the host's line ends.
//
// Forcing each file and directory to the disk one by one costs four waits
// for the disk per area, most of a run's time. So the finished lists of up
// to 1024 areas wait, written but not yet forced, each with the old list
// for FILES.BAK under a second name (or a copy), locked and under their
// temporary names; then, for all of them together: their file systems are
// forced (syncfs), every
// FILES.BAK is renamed into place, the file systems forced again, every
// FILES.BBS renamed into place, and the file systems forced once more. Each
// rename still follows the sync of its bytes, and every FILES.BAK is on the
// disk before its FILES.BBS is replaced, so at every instant, a power cut
// included, every list is whole under FILES.BBS or FILES.BAK and no renamed
// file comes back empty. A failure commits the areas before the failing one
// and gives up that one and those after: what a run that stopped at the
// failing area leaves.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "delve/delve.h"
#include "delve/file_db.h"
#include "delve/file_list.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

// filesbbs.adx as far as the run has read it: every area's lookup goes on
// from where the last one stopped.
FdbAreaIndex adx_index;

// The file database, each file opened once, by the first area that needs
// it, and kept to the end of the run.
DosFile adx_file, dat_file;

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
  std::string bbs, bak;
  ReplaceFile list;    // the new FILES.BBS
  ReplaceFile backup;  // the old FILES.BBS (a second name of it, or a copy) for FILES.BAK
  bool has_backup = false;  // else an older FILES.BAK goes, if there is one
  bool backup_in_place = false;  // FILES.BAK is the old FILES.BBS already
};

std::vector<std::unique_ptr<PendingList>> pending;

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
  // Whether every one was forced to the disk.
  bool sync() const {
    bool all = complete;
    for (int fd : fds) all = replace_sync_fs(fd) == 0 && all;
    return all;
  }
};

// Commits the pending lists in three steps (see the top of the file). The
// first failure is reported; the areas before it are committed all the
// same. 1, or -1 after an abnormal end.
int commit_pending() {
  size_t n = pending.size();
  if (n == 0) return 1;
  int result = 1;
  const auto fail_at = [&](size_t i, const std::string& message, int error) {
    if (result == 1) result = abnormal_end(message, error ? error : EIO);
    n = i;
  };
  FileSystems fs;
  // Should that fail, each file is forced on its own, to learn which failed.
  const bool synced = fs.sync();
  for (size_t i = 0; i < n; ++i) {
    PendingList& p = *pending[i];
    if (synced) {
      replace_mark_synced(&p.list);
      if (p.has_backup) replace_mark_synced(&p.backup);
    } else if (replace_sync(&p.list) != 1) {
      fail_at(i, "cannot write " + quoted(p.bbs) + "\n", p.list.error);
    } else if (p.has_backup && replace_sync(&p.backup) != 1) {
      fail_at(i, "cannot rename " + quoted(p.bbs) + " to " + quoted(p.bak) + "\n", p.backup.error);
    }
  }
  // The files renamed over are closed together, on threads.
  std::vector<int> replaced;
  const auto take_final = [&replaced](ReplaceFile* r) {
    const int fd = replace_take_final(r);
    if (fd >= 0) replaced.push_back(fd);
  };
  for (size_t i = 0; i < n; ++i) {
    PendingList& p = *pending[i];
    if (p.has_backup) take_final(&p.backup);
    if (p.has_backup && replace_rename(&p.backup) != 1) {
      int error = p.backup.error;
      if (p.backup.status == kReplaceInUse)
        fail_at(i, quoted(p.bak) + " is in use\n", error);
      else
        fail_at(i, "cannot rename " + quoted(p.bbs) + " to " + quoted(p.bak) + "\n", error);
    } else if (!p.has_backup && !p.backup_in_place && dos_exists(p.bak) && dos_remove(p.bak) != 0) {
      fail_at(i, "cannot delete " + quoted(p.bak) + "\n", errno);
    }
  }
  // The older FILES.BAKs renamed over go while the disk takes the renames:
  // their closes wait for the disk to discard their blocks.
  Closing closing;
  start_closing(&replaced, &closing);
  // The directories, as a lone replacement leaves them to the journal when
  // they cannot be forced.
  fs.sync();
  for (size_t i = 0; i < n; ++i) {
    PendingList& p = *pending[i];
    take_final(&p.list);
    if (replace_rename(&p.list) != 1) fail_at(i, "cannot write " + quoted(p.bbs) + "\n", p.list.error);
  }
  fs.sync();
  close_all(&replaced);
  finish_closing(&closing);
  // Given up: the lists from the failing one on (their temporary files go).
  pending.clear();
  return result;
}

// An abnormal end in an area: the lists before it are committed first.
int end_area(const std::string& message, int error) {
  if (commit_pending() != 1) return -1;
  return abnormal_end(message, error);
}

// The old list becomes FILES.BAK under a second name, or as a copy where it
// cannot have one, so that FILES.BBS never goes missing: the backup is
// always the last complete list. A second name writes nothing and leaves no
// file to free when FILES.BBS is renamed over. A run stopped between the
// two renames left FILES.BAK naming the old list already. Without an old
// list an older FILES.BAK goes (when the batch is committed). 1, or -1 after
// an abnormal end.
int copy_old_list(PendingList* p) {
  if (!p->list.final_exists) return 1;
  if (replace_names_final_of(p->list, p->bak)) {
    p->backup_in_place = true;
    return 1;
  }
  p->has_backup = true;
  const int linked = replace_open_link_of(&p->backup, p->list, p->bak);
  if (linked == 1) return 1;
  if (linked == 0 && replace_open_copy_of(&p->backup, p->list, p->bak) == 1 && replace_flush(&p->backup) == 1)
    return 1;
  int error = p->backup.error ? p->backup.error : errno ? errno : EIO;
  if (p->backup.status == kReplaceInUse) return end_area(quoted(p->bak) + " is in use\n", error);
  return end_area("cannot rename " + quoted(p->bbs) + " to " + quoted(p->bak) + "\n", error);
}

}  // namespace

int flush_list(ListFile* list) {
  bool written = write_whole(list->fd, list->held.data(), list->held.size());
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

int finish_file_lists() {
  int done = commit_pending();
  adx_file.reset();
  dat_file.reset();
  return done;
}

int write_file_list(long area, const std::string& dir) {
  std::string adx_name = system_dir + kFdbAreaFile;
  FdbArea rec;
  if (!adx_file) adx_file.reset(dos_fopen(adx_name, "rb"));
  if (!adx_file) return end_area("Unable to open " + quoted(adx_name) + "\n", errno);
  std::clearerr(adx_file.get());
  int found = find_fdb_area(adx_file.get(), area, &rec, &adx_index);
  if (found < 0) return end_area("Unable to read " + quoted(adx_name) + "\n", errno);
  if (found == 0) return 1;
  // The database opens before the old list is touched, so a run that cannot
  // read it leaves FILES.BBS and FILES.BAK as they were.
  std::string dat_name = system_dir + kFdbDataFile;
  if (!dat_file) {
    dat_file.reset(dos_fopen(dat_name, "rb"));
    if (!dat_file) return end_area("Unable to open " + quoted(dat_name) + "\n", errno);
    // The walks read the whole file by and by: in large pieces.
    static char dat_buffer[64 * 1024];
    (void)std::setvbuf(dat_file.get(), dat_buffer, _IOFBF, sizeof dat_buffer);
  }
  FILE* dat = dat_file.get();
  std::clearerr(dat);

  if (pending.size() >= batch_size() && commit_pending() != 1) return -1;
  auto p = std::make_unique<PendingList>();
  p->bbs = dir + "FILES.BBS";
  p->bak = dir + "FILES.BAK";
  // Every run spells these two, and so their temporary names, the same.
  p->list.temp_as_spelled = p->backup.temp_as_spelled = true;
  ReplaceFile& out = p->list;
  int opened = replace_open_fd(&out, p->bbs);
  // A directory met twice (or under two names) in one batch is locked by
  // this run's own waiting list: that one goes first.
  if (opened != 1 && out.status == kReplaceInUse && !pending.empty()) {
    if (commit_pending() != 1) return -1;
    opened = replace_open_fd(&out, p->bbs);
  }
  if (opened != 1) {
    if (out.status == kReplaceInUse) return end_area(quoted(p->bbs) + " is in use\n", out.error);
    return end_area("Unable to open " + quoted(p->bbs) + "\n", out.error);
  }
  ListFile list;
  list.fd = out.fd;

  int walked = walk_fdb_area(dat, rec, full_mode,
                             [&list](const FdbEntry& e) { return write_list_entry(&list, e); });
  if (walked != 1 && fdb_status == kFdbRead)
    return end_area("Unable to read " + quoted(dat_name) + "\n", fdb_errno);
  if ((walked != 1 && fdb_status == kFdbOutput) || flush_list(&list) != 1)
    return end_area("cannot write " + quoted(p->bbs) + "\n", list.error);
  if (replace_flush(&out) != 1) return end_area("cannot write " + quoted(p->bbs) + "\n", out.error);
  if (copy_old_list(p.get()) != 1) return -1;
  if (walked != 1) report_walk_end(rec.area, dat_name);
  pending.push_back(std::move(p));
  return 1;
}
