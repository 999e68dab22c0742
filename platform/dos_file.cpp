/*
 * Wraps the host's file calls for DOS paths. A path is turned into a host path by dos_host_path
 * and opened through open_regular, which lets through regular files and, for reading, directories;
 * stream_on puts a FILE on the descriptor where one is wanted. The locked opens add dos_lock and a
 * check that the name still leads to the locked file. Calls that do I/O or change names ask the
 * fault hooks first, so that failures can be staged, and successful creating opens, renames and
 * removals are passed on to dos_entry_made and dos_entry_gone.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dos_path.h"
#include "platform/fault.h"

namespace {

// The open(2) flags of an fopen mode.
int mode_flags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  // Just the first letter and a '+' count; a 'b' changes nothing. "r+b" gives O_RDWR without
  // O_CREAT, so a missing file stays an error.
  switch (mode[0]) {
    case 'w':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
      return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
      return plus ? O_RDWR : O_RDONLY;
  }
}

// Opens a host path that must name a regular file. The open itself never
// blocks (a FIFO without a writer would hang it); the descriptor blocks as
// usual afterwards unless the caller asked for O_NONBLOCK.
int open_regular(const std::string& host, int flags, int mode) {
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  struct stat st {};
  if (fd < 0) {
    // A FIFO with no reader refuses a non-blocking open for writing.
    if (errno == ENXIO && ::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) errno = kDosNotRegular;
    return -1;
  }
  const bool known = ::fstat(fd, &st) == 0;
  // A directory opened for reading blocks nothing: its reads fail (EISDIR),
  // as a reader of the suite reports them.
  const bool dir_read = S_ISDIR(st.st_mode) && (flags & O_ACCMODE) == O_RDONLY;
  if (!known || !(S_ISREG(st.st_mode) || dir_read)) {
    // st was zeroed, so a mode of 0 means that fstat failed and errno still holds its reason. The
    // code is picked before the close, which may overwrite errno.
    const int error = S_ISDIR(st.st_mode) ? EISDIR : st.st_mode ? kDosNotRegular : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!(flags & O_NONBLOCK)) {
    // The flags are read first and one bit is cleared, so that others, such as O_APPEND, stay in
    // force.
    const int now = ::fcntl(fd, F_GETFL);
    if (now == -1 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == -1) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

// Takes over fd: when no stream can be made it is closed here with errno kept. A failed open's -1
// may be passed straight in, and its errno survives.
FILE* stream_on(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  if (!f) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

// The host path of a DOS path, or "" with errno ENOENT.
std::string host_of(const std::string& dos_path) {
  std::string host = dos_host_path(dos_path);
  if (host.empty()) errno = ENOENT;
  return host;
}

int open_host_regular(const std::string& host, int flags, int mode) {
  if (host.empty()) return -1;
  int fd = open_regular(host, flags, mode);
  // O_CREAT does not tell whether the file was new, so opening an existing file with it is
  // announced as well.
  if (fd >= 0 && (flags & O_CREAT)) dos_entry_made(host);
  return fd;
}

// Whether a file opened to be written in place stays where its DOS path
// may write: inside the drive, and (through any symlink) a file of the
// name it was opened by.
bool writable_here(const std::string& dos_path, const std::string& host) {
  // realpath follows symlinks, so what is compared is the final file. A link DATA.DAT to data.dat
  // elsewhere on the drive passes; one to OTHER.DAT fails on the last component.
  char real[PATH_MAX];
  if (!::realpath(host.c_str(), real)) return false;
  const std::string a = host.substr(host.rfind('/') + 1), r = real, b = r.substr(r.rfind('/') + 1);
  if (a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
      }))
    return false;
  return dos_host_inside(r, dos_drive_root(dos_path));
}

// Opens, locks and checks that the name still names the locked file.
int open_locked(const std::string& dos_path, int flags, DosLockKind kind) {
  // Another process may rename a new file over the name between the open and the lock, and the
  // lock would then be on a file the name no longer reaches. Each try therefore resolves, opens
  // and locks afresh. After eight such replacements the caller gets EWOULDBLOCK, the same code as
  // for a lock held elsewhere; a refused lock ends the loop at once.
  constexpr int kTries = 8;
  for (int tries = 0; tries < kTries; ++tries) {
    if (fault_hit(kFaultOpen)) return -1;
    const std::string host = host_of(dos_path);
    int fd = open_host_regular(host, flags, 0644);
    if (fd < 0) return -1;
    // A shared lock that the host cannot give (EINVAL, ENOLCK) is done without, and the file is
    // used unlocked. An exclusive lock has to succeed.
    if (dos_lock(fd, kind) != 0 &&
        !(kind == kDosLockShared && (errno == EINVAL || errno == ENOLCK))) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    struct stat held {}, named {};
    // Device and inode together identify a file, so equal pairs mean the name still leads to what
    // was locked.
    if (::fstat(fd, &held) == 0 && ::stat(host.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      if ((flags & O_ACCMODE) == O_RDONLY || writable_here(dos_path, host)) return fd;
      ::close(fd);
      errno = kDosOutsideLink;
      return -1;
    }
    ::close(fd);  // replaced between the open and the lock: the new file's turn
  }
  errno = EWOULDBLOCK;
  return -1;
}

}  // namespace

std::string dos_strerror(int error) {
  if (error == kDosNotRegular) return "not a regular file (a FIFO, device or socket)";
  if (error == kDosOutsideLink) return "a symlink to a file outside its drive or of another name";
  return std::strerror(error);
}

FILE* dos_fopen(const std::string& dos_path, const char* mode) {
  if (fault_hit(kFaultOpen)) return nullptr;
  return stream_on(open_host_regular(host_of(dos_path), mode_flags(mode), 0644), mode);
}

FILE* dos_fopen_locked(const std::string& dos_path, const char* mode, DosLockKind kind) {
  return stream_on(open_locked(dos_path, mode_flags(mode), kind), mode);
}

int dos_open_locked(const std::string& dos_path, int flags, DosLockKind kind) {
  return open_locked(dos_path, flags, kind);
}

size_t dos_fread(void* buf, size_t size, size_t count, FILE* f) {
  if (fault_hit(kFaultRead, f)) return 0;
  return std::fread(buf, size, count, f);
}

size_t dos_fwrite(const void* buf, size_t size, size_t count, FILE* f) {
  if (fault_hit(kFaultWrite, f)) return 0;
  const size_t bytes = size * count;
  const size_t torn = fault_tear(bytes);
  // A torn write passes on the first part and then reports a full disk. The result counts whole
  // items: with size 4, count 10 and torn 10, ten bytes go in and 2 is returned.
  if (torn < bytes) {
    std::fwrite(buf, 1, torn, f);
    fault_stream_error(f);
    errno = ENOSPC;
    return size ? torn / size : 0;
  }
  return std::fwrite(buf, size, count, f);
}

int dos_fseek(FILE* f, long offset, int whence) {
  if (fault_hit(kFaultSeek)) return -1;
  return std::fseek(f, offset, whence);
}

int dos_fsync(FILE* f) {
  if (fault_hit(kFaultSync, f)) return -1;
  // fsync covers just what the kernel already has, so the stream's own buffer must go out first.
  if (std::fflush(f) != 0) return -1;
  return ::fsync(fileno(f));
}

int dos_fclose(FILE* f) {
  if (!f) return EOF;
  // The stream is closed even when the failure is staged, as fclose ends a stream whatever it
  // returns; the caller must not use it again.
  if (fault_hit(kFaultClose)) {
    std::fclose(f);
    return EOF;
  }
  return std::fclose(f);
}

bool dos_fputs(const std::string& text, FILE* f) {
  return text.empty() || dos_fwrite(text.data(), 1, text.size(), f) == text.size();
}

int dos_open(const std::string& dos_path, int flags, int mode) {
  if (fault_hit(kFaultOpen)) return -1;
  return open_host_regular(host_of(dos_path), flags, mode);
}

ssize_t dos_read(int fd, void* buf, size_t n) {
  if (fault_hit(kFaultRead)) return -1;
  return ::read(fd, buf, n);
}

ssize_t dos_write(int fd, const void* buf, size_t n) {
  if (fault_hit(kFaultWrite)) return -1;
  const size_t torn = fault_tear(n);
  // The short count is returned as a real partial write would be, so a caller has to compare it
  // with n; errno is ENOSPC although the result need not be negative.
  if (torn < n) {
    ssize_t written = ::write(fd, buf, torn);
    errno = ENOSPC;
    return written;
  }
  return ::write(fd, buf, n);
}

ssize_t dos_pread(int fd, void* buf, size_t n, off_t offset) {
  if (fault_hit(kFaultRead)) return -1;
  return ::pread(fd, buf, n, offset);
}

ssize_t dos_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  if (fault_hit(kFaultWrite)) return -1;
  const size_t torn = fault_tear(n);
  if (torn < n) {
    ssize_t written = ::pwrite(fd, buf, torn, offset);
    errno = ENOSPC;
    return written;
  }
  return ::pwrite(fd, buf, n, offset);
}

off_t dos_lseek(int fd, off_t offset, int whence) {
  if (fault_hit(kFaultSeek)) return -1;
  return ::lseek(fd, offset, whence);
}

int dos_close(int fd) {
  // The descriptor is given back even on a staged failure, so callers must not close it a second
  // time.
  if (fault_hit(kFaultClose)) {
    ::close(fd);
    return -1;
  }
  return ::close(fd);
}

int dos_fsync(int fd) {
  if (fault_hit(kFaultSync)) return -1;
  return ::fsync(fd);
}

int dos_ftruncate(int fd, off_t length) {
  if (fault_hit(kFaultTruncate)) return -1;
  return ::ftruncate(fd, length);
}

FILE* dos_fdopen(int fd, const char* mode) { return ::fdopen(fd, mode); }

// Tries once and never waits for a holder. An open-file-description lock belongs to the open
// itself, so two opens in one process can exclude each other; the F_SETLK fallback belongs to the
// process and is lost when it closes any descriptor of the file.
int dos_lock(int fd, DosLockKind kind) {
  if (fault_hit(kFaultLock)) return -1;
  struct flock lock {};
  lock.l_type = kind == kDosLockShared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;  // from 0, length 0: the whole file, however long it grows
  // Where F_OFD_SETLK is defined, the F_SETLK call below is the body of the EINVAL test; elsewhere
  // that test is compiled out and the call runs unconditionally.
  int r = -1;
#ifdef F_OFD_SETLK
  r = ::fcntl(fd, F_OFD_SETLK, &lock);
  if (r != 0 && errno == EINVAL)  // a kernel without open-file-description locks
#endif
    r = ::fcntl(fd, F_SETLK, &lock);
  if (r == 0) return 0;
  if (errno == EACCES || errno == EAGAIN) errno = EWOULDBLOCK;  // hosts differ in the code
  return -1;
}

int dos_rename(const std::string& from, const std::string& to) {
  if (fault_hit(kFaultRename)) return -1;
  std::string host_from = dos_host_path(from), host_to = dos_host_path(to);
  int done = std::rename(host_from.c_str(), host_to.c_str());
  // The entry calls wait for success, since a failed rename leaves both names as they were.
  if (done == 0) {
    dos_entry_gone(host_from);
    dos_entry_made(host_to);
  }
  return done;
}

int dos_remove(const std::string& dos_path) {
  if (fault_hit(kFaultDelete)) return -1;
  std::string host = dos_host_path(dos_path);
  int done = ::unlink(host.c_str());
  if (done == 0) dos_entry_gone(host);
  return done;
}

// Syncs the directory that holds dos_path, not the file: a new or renamed entry is sure to outlast
// a crash once its directory is synced too.
int dos_sync_dir(const std::string& dos_path) {
  if (fault_hit(kFaultSyncDir)) return -1;
  std::string host = dos_host_path(dos_path);
  size_t slash = host.rfind('/');
  // A host path "/srv/board/A" gives "/srv/board", "/A" gives "/", and a bare "A" gives ".".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int synced = ::fsync(fd);
  int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

bool dos_read_file(const std::string& dos_path, std::string* bytes, size_t limit) {
  DosFile f(dos_fopen(dos_path, "rb"));
  if (!f) return false;
  bytes->clear();
  char buf[65536];
  // Reading stops at limit and still returns true, so a size equal to limit does not tell whether
  // the file goes on. With a limit of 100000 the first request is for 65536 bytes and the second
  // for 34464.
  while (bytes->size() < limit) {
    size_t want = std::min(sizeof buf, limit - bytes->size());
    size_t got = dos_fread(buf, 1, want, f.get());
    bytes->append(buf, got);
    // A short read is either the end of the file or an error, and ferror tells which. After an
    // error, bytes keeps what was read so far.
    if (got < want) return !std::ferror(f.get());
  }
  return true;
}
