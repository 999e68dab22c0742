#include "platform/batch_replace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/close_many.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/fault.h"
#include "platform/replace_steps.h"

namespace {

// The most files that wait together: more than any board has areas, so
// that a run commits once, and a bound on what the batch holds in memory.
constexpr size_t kMostFiles = 65536;
// The most descriptors a file of the batch holds while it joins (its
// temporary file, the file it replaces, their directory, and for a backup
// copied rather than linked that copy's two); once joined, a linked backup
// holds only the older backup, until room runs short (let_older_backups_go).
constexpr size_t kMostFdsJoining = 5;
// Descriptors left for the rest of the run: the files it reads, one for
// each file system to sync, the console.
constexpr rlim_t kSpareFds = 64;

// How many descriptors the waiting files may hold: the process's limit of
// open files, its soft limit raised to the hard one when that helps, less
// the spare ones.
size_t fds_within_open_files() {
  constexpr rlim_t kMost = rlim_t(kMostFiles) * kMostFdsJoining + kSpareFds;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kMostFdsJoining * 12;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kMost) {
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kMost ? kMost : limit.rlim_max;
    if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const rlim_t files = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMost ? kMost : limit.rlim_cur;
  return files > kSpareFds + kMostFdsJoining ? size_t(files - kSpareFds) : kMostFdsJoining;
}

// The descriptors a waiting file holds.
size_t fds_held(const BackedUpFile& f) {
  size_t n = 0;
  for (const ReplaceFile* r : {&f.file, &f.backup})
    n += (r->fd >= 0 && !r->fd_borrowed) + (r->final_fd >= 0) + (r->dir_fd >= 0 && !r->dir_borrowed);
  return n;
}

// Forces everything written to the file system that holds the open file
// `fd` to the disk, files and directories alike (syncfs): one wait for many
// replacements, where an fsync each waits for the disk each time. 0, or -1
// with errno. A failure may be another writer's, so the caller then forces
// its own files one by one (replace_sync) to learn which, if any, failed.
// Linux reports the write-back failures of the file system here from 5.8 on.
int sync_file_system(int fd) {
  if (fault_hit(kFaultSync)) return -1;
  return ::syncfs(fd);
}

using Files = std::vector<std::unique_ptr<BackedUpFile>>;

// One open file on each file system the batch's files are on (they may be
// on several drives), for sync_file_system. Closes them when it goes.
struct FileSystems {
  std::vector<int> fds;
  bool complete = true;  // one for each of them
  explicit FileSystems(const Files& files) {
    std::vector<dev_t> devs;
    for (const auto& f : files) {
      struct stat st {};
      int fd = f->file.fd;
      st.st_dev = f->file.temp_dev;  // as the temporary file was made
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
      if (sync_file_system(fd) != 0 && error == 0) error = errno ? errno : EIO;
    return error;
  }
};

// The older backup that a linked backup is about to be renamed over, held
// open so that its last close, which frees its blocks, comes on the
// closing threads and not in the rename; -1 when it cannot be. Only the
// name's file is held (O_PATH): nothing of it is opened or read.
int hold_renamed_over(const std::string& host) {
  return ::open(host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// Makes room for more files: the older backups that linked backups are to
// be renamed over are let go (each held again just before its rename,
// when there is room then), and so are the directories held, whose names
// are then reached by their paths. So a waiting file holds two
// descriptors, and the areas of a run fit in one batch under any but a
// low limit; the lock of each replaced file keeps other runs away from its
// names meanwhile. From then on to the commit, every file that joins lets
// its own go.
void let_older_backup_go(BackedUpReplacements* b, BackedUpFile* f) {
  // The backup's first: it may be reached from the file's.
  for (ReplaceFile* r : {&f->backup, &f->file}) {
    if (r->dir_fd >= 0 && !r->dir_borrowed) --b->fds_held;
    replace_release_dir(r);
  }
  if (!f->backup.fd_borrowed) return;
  const int older = replace_take_final(&f->backup);
  if (older < 0) return;
  ::close(older);
  --b->fds_held;
}

void let_older_backups_go(BackedUpReplacements* b) {
  b->fds_short = true;
  for (auto& f : b->files) let_older_backup_go(b, f.get());
}

// Tells the batch's caller what became of `f`.
void tell(const BackedUpReplacements& b, BackedUpFile* f, int status, int error = 0) {
  f->status = status;
  f->error = error;
  if (b.report) b.report(*f);
}

// Reported, the file is given up: its temporary files go, the backup's
// first (a linked one while the replaced file's lock still holds it).
void give_up(BackedUpFile* f) {
  f->failed = true;
  replace_abandon(&f->backup);
  replace_abandon(&f->file);
}

void tell_and_give_up(const BackedUpReplacements& b, BackedUpFile* f, int status, int error = 0) {
  tell(b, f, status, error);
  give_up(f);
}

// How many names the replaced file has besides its final name and those a
// stopped run gave it (the backup name and its temporary name), with all
// its names in *names and what fstat tells of it in *st; -1 with errno
// when it cannot be told.
long other_names(const BackedUpFile& f, long* names, struct stat* held) {
  struct stat& st = *held;
  if (::fstat(f.file.final_fd, &st) != 0) return -1;
  *names = long(st.st_nlink);
  long others = long(st.st_nlink) - 1;
  if (others == 0) return 0;
  // The temporary name of the backup as a run of the batch spells it
  // (exact_temp_name), beside the backup name.
  const std::string backup = dos_host_path(f.backup_name);
  const size_t slash = backup.rfind('/');
  const std::string temp = replace_temp_name(f.backup_name);
  const size_t cut = temp.find_last_of("\\/");
  const std::string temp_host = (slash == std::string::npos ? std::string() : backup.substr(0, slash + 1)) +
                                (cut == std::string::npos ? temp : temp.substr(cut + 1));
  for (const std::string& host : {backup, temp_host}) {
    struct stat o {};
    if (!host.empty() && ::lstat(host.c_str(), &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino) --others;
  }
  return others;
}

// The replaced file gets the backup's temporary name as a second name, or
// is copied there where it cannot have one, so that the final name never
// goes missing: the backup is always the last complete file. A second name
// writes nothing and leaves no file to free when the final name is renamed
// over. A run stopped between the two renames left the backup name naming
// the replaced file already. Without a replaced file an older backup goes
// (once the new file is in place). The replaced file is read only through
// the descriptor that holds its lock, and one with a name elsewhere (a hard
// link: a file of someone else's, maybe) is never copied or linked into a
// backup. 1, or -1 after reporting why.
int link_or_copy_backup(const BackedUpReplacements& b, BackedUpFile* f) {
  if (!f->file.final_exists) return 1;
  if (f->file.final_fd < 0) {
    tell(b, f, kBatchNotLocked);
    return -1;
  }
  long names = 0;
  struct stat held {};
  const long others = other_names(*f, &names, &held);
  if (others != 0) {
    if (others < 0)
      tell(b, f, kBatchNamesUnknown, errno);
    else
      tell(b, f, kBatchOtherNames);
    return -1;
  }
  if (names > 1 && replace_names_final_of(f->file, f->backup_name)) {
    f->backup_in_place = true;
    return 1;
  }
  f->has_backup = true;
  const int linked = replace_open_link_of(&f->backup, f->file, held, f->backup_name);
  if (linked == 1) return 1;
  if (linked == 0 && replace_open_copy_of(&f->backup, f->file, f->backup_name) == 1) return 1;
  if (f->backup.error == 0) f->backup.error = errno ? errno : EIO;
  tell(b, f, kBatchBackupFailed);
  return -1;
}

}  // namespace

int batch_open(BackedUpReplacements* b, BackedUpFile* f, const std::string& name, const std::string& backup_name) {
  if (b->fd_budget == 0) b->fd_budget = fds_within_open_files();
  if (!b->fds_short && b->fds_held + kMostFdsJoining > b->fd_budget) let_older_backups_go(b);
  if (b->files.size() >= kMostFiles || b->fds_held + kMostFdsJoining > b->fd_budget) batch_commit(b);
  f->backup_name = backup_name;
  // Every file of a batch spells its two temporary names the same.
  f->file.exact_temp_name = f->backup.exact_temp_name = true;
  int opened = replace_open_fd(&f->file, name);
  // A file met under another name in one batch is locked by the batch's
  // own waiting file: that one goes first.
  if (opened != 1 && f->file.status == kReplaceInUse && !b->files.empty()) {
    batch_commit(b);
    opened = replace_open_fd(&f->file, name);
  }
  return opened;
}

int batch_add(BackedUpReplacements* b, std::unique_ptr<BackedUpFile> f) {
  if (link_or_copy_backup(*b, f.get()) != 1) return -1;
  b->fds_held += fds_held(*f);
  if (b->fds_short) let_older_backup_go(b, f.get());
  b->files.push_back(std::move(f));
  return 1;
}

void batch_commit(BackedUpReplacements* b) {
  Files& files = b->files;
  if (files.empty()) return;
  FileSystems fs(files);
  // Should that fail, each file is forced on its own, to learn which failed.
  const bool synced = fs.sync() == 0;
  for (auto& ff : files) {
    BackedUpFile& f = *ff;
    if (synced) {
      f.file.synced = true;
      if (f.has_backup) f.backup.synced = true;
    } else if (replace_sync(&f.file) != 1) {
      tell_and_give_up(*b, &f, kBatchFileFailed);
    } else if (f.has_backup && replace_sync(&f.backup) != 1) {
      tell_and_give_up(*b, &f, kBatchBackupFailed);
    }
  }
  // The files renamed over are closed together, on threads.
  std::vector<int> replaced;
  const auto take_final = [&replaced](ReplaceFile* r) {
    const int fd = replace_take_final(r);
    if (fd >= 0) replaced.push_back(fd);
  };
  bool backups = false;
  const size_t room = b->fd_budget > b->fds_held ? b->fd_budget - b->fds_held : 0;
  for (auto& ff : files) {
    BackedUpFile& f = *ff;
    if (f.failed || !f.has_backup) continue;
    const size_t held = replaced.size();
    take_final(&f.backup);
    if (replaced.size() == held && f.backup.final_exists && f.backup.fd_borrowed && replaced.size() < room) {
      const int older = hold_renamed_over(f.backup.host);
      if (older >= 0) replaced.push_back(older);
    }
    if (replace_rename(&f.backup) == 1)
      backups = true;
    else
      tell_and_give_up(*b, &f, kBatchBackupFailed);
  }
  // The older backups renamed over go while the disk takes the renames:
  // their closes wait for the disk to discard their blocks.
  Closing closing;
  start_closing(&replaced, &closing);
  // Every backup named on the disk before its file is replaced.
  if (int error = backups ? fs.sync() : 0)
    for (auto& ff : files)
      if (!ff->failed && ff->has_backup) tell_and_give_up(*b, ff.get(), kBatchBackupNotSynced, error);
  bool renamed = false;
  for (auto& ff : files) {
    BackedUpFile& f = *ff;
    if (f.failed) continue;
    // The replaced file stays locked through the rename: where it can, the
    // platform exchanges the names and checks what took the final name.
    // Its close is cheap, the backup name keeping the file.
    if (replace_rename(&f.file) != 1) {
      tell_and_give_up(*b, &f, kBatchFileFailed);
    } else {
      renamed = f.renamed = true;
    }
  }
  // The new names on the disk: then, and only then, an older backup
  // without a file to back up goes.
  const int error = renamed ? fs.sync() : 0;
  for (auto& ff : files) {
    BackedUpFile& f = *ff;
    if (!f.renamed) continue;
    if (error) {
      tell(*b, &f, kBatchFileNotSynced, error);
    } else if (!f.has_backup && !f.backup_in_place && dos_exists(f.backup_name) && dos_remove(f.backup_name) != 0) {
      tell(*b, &f, kBatchOlderBackupKept, errno);
    } else {
      tell(*b, &f, kBatchOk);
    }
  }
  close_all(&replaced);
  finish_closing(&closing);
  // Given up: the files that failed (their temporary files go).
  files.clear();
  b->fds_held = 0;
  b->fds_short = false;
}
