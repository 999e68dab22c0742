#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/fault.h"

namespace {

// Records a failure of the replacement; -1.
int failed(ReplaceFile* r, int status) {
  r->status = status;
  r->error = errno ? errno : EIO;
  if (status == kReplaceFailed && r->error == EWOULDBLOCK) r->status = kReplaceInUse;
  replace_abandon(r);
  errno = r->error;
  return -1;
}

// Opens the final file without following a symlink and without blocking on
// a special file, and locks it. A missing file, a symlink, a file that is
// not regular or that may not be written has nothing to lock: the rename
// replaces it all the same. 1, or -1 with errno.
int lock_final(ReplaceFile* r) {
  int fd = dos_open(r->path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EISDIR ? 1 : -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    dos_close(fd);
    return 1;
  }
  r->final_fd = fd;
  return dos_lock(fd, kDosLockExclusive) == 0 ? 1 : -1;
}

}  // namespace

std::string replace_temp_name(const std::string& dos_path) { return dos_path + ".tmp"; }

ReplaceFile::~ReplaceFile() { replace_abandon(this); }

int replace_open(ReplaceFile* r, const std::string& dos_path) {
  r->path = dos_path;
  r->temp = replace_temp_name(dos_path);
  r->done = false;
  r->synced = false;
  r->status = kReplaceOk;
  if (lock_final(r) != 1) return failed(r, kReplaceFailed);
  // Not truncated before the lock is ours: the file may be another run's.
  bool created = true;
  int fd = dos_open(r->temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = dos_open(r->temp, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) return failed(r, kReplaceFailed);
  r->f = dos_fdopen(fd, "wb");
  if (!r->f) {
    int error = errno;
    dos_close(fd);
    if (created) dos_remove(r->temp);
    errno = error;
    return failed(r, kReplaceFailed);
  }
  if (dos_lock(fd, kDosLockExclusive) != 0) {
    // Another run's temporary file stays as it is; one just made goes.
    if (!created) {
      int error = errno;
      std::fclose(r->f);
      r->f = nullptr;
      errno = error;
    }
    return failed(r, kReplaceFailed);
  }
  if (dos_ftruncate(fd, 0) != 0) return failed(r, kReplaceFailed);
  struct stat st {};
  if (r->final_fd >= 0 && ::fstat(r->final_fd, &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
  return 1;
}

int replace_sync(ReplaceFile* r) {
  if (r->done || !r->f) {
    errno = EBADF;
    return failed(r, kReplaceFailed);
  }
  if (dos_fsync(r->f) != 0) return failed(r, kReplaceFailed);
  r->synced = true;
  return 1;
}

int replace_flush(ReplaceFile* r) {
  if (r->done || !r->f) {
    errno = EBADF;
    return failed(r, kReplaceFailed);
  }
  if (std::fflush(r->f) != 0) return failed(r, kReplaceFailed);
  return 1;
}

int replace_sync_fs(int fd) {
  if (fault_hit(kFaultSync)) return -1;
  return ::syncfs(fd);
}

int replace_rename(ReplaceFile* r) {
  if (!r->synced && replace_sync(r) != 1) return -1;
  if (dos_rename(r->temp, r->path) != 0) return failed(r, kReplaceFailed);
  r->done = true;
  // The new file is in place and its bytes on the disk: the close after a
  // sync has nothing left to lose.
  dos_fclose(r->f);
  r->f = nullptr;
  if (r->final_fd >= 0) dos_close(r->final_fd);
  r->final_fd = -1;
  return 1;
}

int replace_commit(ReplaceFile* r) {
  if (replace_rename(r) != 1) return -1;
  // A directory that cannot be forced is left to the file system's journal.
  dos_sync_dir(r->path);
  return 1;
}

void replace_abandon(ReplaceFile* r) {
  const int error = errno;
  if (r->f) {
    // Removed while its lock is still held, so no other run's file goes.
    if (!r->done) dos_remove(r->temp);
    std::fclose(r->f);
    r->f = nullptr;
  }
  if (r->final_fd >= 0) ::close(r->final_fd);
  r->final_fd = -1;
  r->done = true;
  errno = error;
}

int replace_open_copy(ReplaceFile* r, const std::string& from, const std::string& to) {
  DosFile in(dos_fopen(from, "rb"));
  if (!in) {
    r->status = kReplaceFailed;
    r->error = errno ? errno : EIO;
    return -1;
  }
  if (replace_open(r, to) != 1) return -1;
  char buf[65536];
  for (;;) {
    size_t got = dos_fread(buf, 1, sizeof buf, in.get());
    if (got > 0 && dos_fwrite(buf, 1, got, r->f) != got) return failed(r, kReplaceFailed);
    if (got < sizeof buf) break;
  }
  if (std::ferror(in.get())) return failed(r, kReplaceFailed);
  return 1;
}
