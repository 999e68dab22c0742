#include "platform/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dir_handle.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/fault.h"
#include "platform/replace_steps.h"

namespace {

// One of the replacement's names (r.host, r.host_temp) as the *at calls
// take it: its last component from the held directory, or the host path.
struct At {
  int dir;
  const char* name;
};

At at(const ReplaceFile& r, const std::string& host) {
  if (r.dir_fd < 0) return {AT_FDCWD, host.c_str()};
  return {r.dir_fd, host.c_str() + (host.rfind('/') + 1)};
}

// The directory part of a host path ("" for the current directory).
std::string host_dir(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

// Another name, `host`, as the *at calls take it: from the directory the
// replacement holds when the name lies in it, else by its host path.
At at_beside(const ReplaceFile& r, const std::string& host) {
  if (r.dir_fd >= 0 && host_dir(host) == r.dir_host) return at(r, host);
  return {AT_FDCWD, host.c_str()};
}

// The directory is no longer held: the names are reached by their paths.
void release_dir(ReplaceFile* r) {
  if (r->dir_fd >= 0 && !r->dir_borrowed) ::close(r->dir_fd);
  r->dir_fd = -1;
  r->dir_borrowed = false;
  r->dir_host.clear();
}

// The file services on a name the replacement has already found: the same
// fault hook and the same note of the change, without a second lookup.
int open_name(const ReplaceFile& r, const std::string& host, int flags, int mode = 0644) {
  if (fault_hit(kFaultOpen)) return -1;
  const At a = at(r, host);
  int fd = ::openat(a.dir, a.name, flags, mode);
  if (fd >= 0 && (flags & O_CREAT)) dos_entry_made(host);
  return fd;
}

// Removes the name `a` reaches, whose host path is `host`.
int remove_at(At a, const std::string& host) {
  if (fault_hit(kFaultDelete)) return -1;
  int done = ::unlinkat(a.dir, a.name, 0);
  if (done == 0) dos_entry_gone(host);
  return done;
}

int remove_name(const ReplaceFile& r, const std::string& host) { return remove_at(at(r, host), host); }

// The final file of `from` gets the temporary name of `r` as a second name.
int link_names(const ReplaceFile& from, const ReplaceFile& r) {
  if (fault_hit(kFaultOpen)) return -1;
  const At a = at(from, from.host), b = at(r, r.host_temp);
  int done = ::linkat(a.dir, a.name, b.dir, b.name, 0);
  if (done == 0) dos_entry_made(r.host_temp);
  return done;
}

// The name (not followed when a symlink) is the file st describes.
bool names_file(At a, const struct stat& st) {
  struct stat other {};
  return a.name[0] != '\0' && ::fstatat(a.dir, a.name, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
         other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

bool names_file(const ReplaceFile& r, const std::string& host, const struct stat& st) {
  return !host.empty() && names_file(at(r, host), st);
}

// Moves the temporary file, `ours`, over the final one. Where the final
// file exists and the file system can, the two names are exchanged first
// and the result checked: if what took the final name is not `r`'s file
// (another program swapped the temporary name meanwhile), they are
// exchanged back; otherwise the temporary name is checked to be `ours`
// and renamed. 1 moved (*checked: the final name was seen to be `ours`
// afterwards); 0 put back, or not ours to move; -1 with errno.
int swap_into_place(const ReplaceFile& r, const struct stat& ours, bool* checked) {
  *checked = false;
  if (fault_hit(kFaultRename)) return -1;
  const At temp = at(r, r.host_temp), final = at(r, r.host);
#ifdef RENAME_EXCHANGE
  if (r.final_fd >= 0 && ::renameat2(temp.dir, temp.name, final.dir, final.name, RENAME_EXCHANGE) == 0) {
    if (!names_file(final, ours)) {
      ::renameat2(temp.dir, temp.name, final.dir, final.name, RENAME_EXCHANGE);
      return 0;
    }
    // The old file now has the temporary name: it goes, as a rename would
    // have taken it, in the same step (one the fault hook counts once).
    if (::unlinkat(temp.dir, temp.name, 0) == 0) dos_entry_gone(r.host_temp);
    *checked = true;
    return 1;
  }
#endif
  // No exchange: the temporary name must still be `ours` before the rename.
  if (!names_file(temp, ours)) return 0;
  if (::renameat(temp.dir, temp.name, final.dir, final.name) != 0) return -1;
  dos_entry_renamed(r.host_temp, r.host);
  return 1;
}

// Records a failure of the replacement; -1.
int failed(ReplaceFile* r, int status) {
  r->status = status;
  r->error = errno ? errno : EIO;
  if (status == kReplaceFailed && r->error == EWOULDBLOCK) r->status = kReplaceInUse;
  replace_abandon(r);
  errno = r->error;
  return -1;
}

// Refuses the replacement for what its names are: nothing was changed.
int refused(ReplaceFile* r, int error, const std::string& why) {
  errno = error;
  r->why = why;
  return failed(r, kReplaceRefused);
}

constexpr int kTries = 8;  // a name that keeps changing under a run is in use

// Follows `host` while it is a symlink; false with errno when the chain
// cannot be followed (ELOOP when too long).
bool follow_links(std::string* host) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(host->c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    if (target[0] == '/') {
      *host = target;
    } else {
      const size_t slash = host->rfind('/');
      *host = (slash == std::string::npos ? std::string() : host->substr(0, slash + 1)) + target;
    }
  }
  errno = ELOOP;
  return false;
}

// Whether two host paths end in the same name, letter case aside.
bool same_name(const std::string& a, const std::string& b) {
  const std::string x = a.substr(a.rfind('/') + 1), y = b.substr(b.rfind('/') + 1);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(q));
         });
}

// Holds the directory of host path `host` (dir_handle.h) unless it is held
// already; nothing when it cannot be (the names are then reached by their
// paths, and checked as such).
void hold_dir(ReplaceFile* r, const std::string& host, const std::string& root) {
  const std::string dir = host_dir(host);
  if (r->dir_fd >= 0 && r->dir_host == dir) return;
  release_dir(r);
  if (dir.empty()) return;
  r->dir_fd = dos_open_dir_inside(dir, root);
  if (r->dir_fd >= 0) r->dir_host = dir;
}

// Finds the final file, follows a symlink under its name when the target
// lies inside the drive, and opens and locks a regular file there without
// following a symlink and without blocking on a special file; then checks
// that the name still names the locked file. A missing file has nothing to
// lock: the rename creates it. A regular file found as spelled is reached
// from its directory, held open inside the drive. 1, or -1 after giving up.
int lock_final(ReplaceFile* r) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const std::string root = dos_drive_root(r->path);
  for (int tries = 0; tries < kTries; ++tries) {
    if (fault_hit(kFaultOpen)) return failed(r, kReplaceFailed);
    std::string host = dos_spelled_path(r->path);
    if (!host.empty()) hold_dir(r, host, root);
    // `st` is what the name holds, when it was found as spelled and is no
    // symlink: the open below (no symlink followed) and the look after the
    // lock settle what it holds by then.
    struct stat st {};
    bool seen = false;
    if (!host.empty()) {
      const At a = at(*r, host);
      seen = ::fstatat(a.dir, a.name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (!seen) host = dos_host_path(r->path);
    if (host.empty()) return refused(r, ENOENT, "no such path");
    const std::string named = host;
    // A regular file under the name as spelled is looked at where it is
    // found open, below; anything else where its name leads.
    const bool plain = seen && S_ISREG(st.st_mode);
    if (!plain) {
      if (!seen || S_ISLNK(st.st_mode)) {
        seen = false;
        if (!follow_links(&host)) return refused(r, errno, "a symlink that cannot be followed");
      }
      if (!dos_host_inside(host_dir(host), root))
        return refused(r, EXDEV, host == named ? "its directory lies outside its drive"
                                               : "a symlink to " + host + ", outside its drive");
      // A link keeps the sysop's layout only to a file of its own kind: a
      // list linked to the user file would be written over it.
      if (host != named && !same_name(host, named))
        return refused(r, EXDEV, "a symlink to " + host + ", a file of another name");
      // The held directory serves a name that is still one of its own.
      if (host_dir(host) != r->dir_host) release_dir(r);
    }
    r->host = host;
    r->followed = host != named;
    const At name = at(*r, host);
    if (!seen && ::fstatat(name.dir, name.name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return 1;
      return failed(r, kReplaceFailed);
    }
    r->final_exists = true;
    if (S_ISLNK(st.st_mode)) continue;  // made a symlink meanwhile: look again
    if (!S_ISREG(st.st_mode))
      return refused(r, S_ISDIR(st.st_mode) ? EISDIR : kDosNotRegular, "not a regular file");
    int fd = ::openat(name.dir, name.name, kFlags);
    if (fd < 0) {
      if (errno == ELOOP || errno == ENOENT) continue;
      if (errno == EACCES || errno == EPERM || errno == EROFS) {
        if (plain && !dos_host_inside(host_dir(host), root))
          return refused(r, EXDEV, "its directory lies outside its drive");
        return refused(r, errno, "cannot be opened for writing, so cannot be locked");
      }
      return failed(r, kReplaceFailed);
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return failed(r, kReplaceFailed);
    }
    // From the held directory the file lies inside the drive already.
    if (plain && r->dir_fd < 0 && !dos_fd_inside(fd, host_dir(host), root)) {
      ::close(fd);
      return refused(r, EXDEV, "its directory lies outside its drive");
    }
    r->final_fd = fd;
    if (dos_lock(fd, kDosLockExclusive) != 0) return failed(r, kReplaceFailed);
    if (!names_file(*r, host, held)) {  // replaced between the open and the lock
      ::close(fd);
      r->final_fd = -1;
      continue;
    }
    r->final_mode = unsigned(held.st_mode & 07777);
    r->final_uid = held.st_uid;
    r->final_gid = held.st_gid;
    r->final_size = uint64_t(held.st_size);
    return 1;
  }
  errno = EWOULDBLOCK;
  return failed(r, kReplaceFailed);
}

// The temporary file beside the final one: in the directory the final name
// was found in (beside the target of a symlink followed), under the stored
// spelling of the temporary name there, or as spelled when there is none.
std::string temp_host_path(const ReplaceFile& r) {
  size_t cut = r.temp.find_last_of("\\/");
  std::string name = cut == std::string::npos ? r.temp : r.temp.substr(cut + 1);
  bool drive_only = cut == std::string::npos && name.size() >= 2 && name[1] == ':';
  if (r.followed) return r.host + ".tmp";
  if (drive_only || r.host.empty() || r.host.back() == '/') return dos_host_path(r.temp);
  std::string dir = host_dir(r.host);
  return dir + (r.exact_temp_name ? name : dos_name_to_create(dir, name));
}

// Removes a leftover under the temporary name, whatever it is, unless
// another run holds it (its temporary file is locked). 1, or -1 after
// giving up.
int remove_leftover(ReplaceFile* r) {
  int fd = open_name(*r, r->host_temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return 1;  // nothing under the name, not even a symlink
  if (fd >= 0) {
    struct stat st {};
    // A shared lock meets the exclusive one of a run still writing it.
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && dos_lock(fd, kDosLockShared) != 0 &&
                      errno == EWOULDBLOCK;
    ::close(fd);
    if (held) {
      errno = EWOULDBLOCK;
      return failed(r, kReplaceInUse);
    }
  }
  if (remove_name(*r, r->host_temp) == 0 || errno == ENOENT) return 1;
  // No program of the suite makes a directory: one in the way is not ours.
  if (errno == EISDIR || errno == EPERM) return refused(r, EISDIR, "a directory is in the way of " + r->host_temp);
  return failed(r, kReplaceFailed);
}

// This process's file mode creation mask, read once from the kernel's
// status of the process (umask(2) cannot read it without setting it);
// -1 when it cannot be told.
int creation_mask() {
  // Read and parsed by hand: the line comes second, and a scanf would bring
  // its whole machinery into memory for one octal number.
  static const int mask = [] {
    char text[512];
    ssize_t got = -1;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      got = ::read(fd, text, sizeof text - 1);
      ::close(fd);
    }
    if (got <= 0) return -1;
    text[got] = '\0';
    const char* at = std::strstr(text, "\nUmask:");
    if (!at) return -1;
    at += 7;
    while (*at == ' ' || *at == '\t') ++at;
    int found = -1;
    for (; *at >= '0' && *at <= '7'; ++at) found = (found < 0 ? 0 : found * 8) + (*at - '0');
    return found < 0 || found > 0777 ? -1 : found;
  }();
  return mask;
}

// Whether the temporary file can be made with the final file's mode at
// once: a file of this run's owner and group (so no one else may open it
// before its owner changes), a mode the mask leaves whole, no set-id or
// sticky bits.
bool made_as_final(const ReplaceFile& r) {
  static const uid_t euid = ::geteuid();
  static const gid_t egid = ::getegid();
  const int mask = creation_mask();
  return r.final_fd >= 0 && mask >= 0 && (r.final_mode & ~0777u) == 0 && (r.final_mode & unsigned(mask)) == 0 &&
         r.final_uid == euid && r.final_gid == egid;
}

// Makes the temporary file anew (O_EXCL: never a leftover, never through a
// symlink) and locks it. The owner, group and mode of the final file are
// given to it before a byte is written. 1, or -1 after giving up.
int create_temp(ReplaceFile* r) {
  bool at_once = made_as_final(*r);
  for (int tries = 0; tries < kTries; ++tries) {
    // Private until it has the final file's owner and mode, unless it is
    // made with them.
    const int mode = r->final_fd < 0 ? 0644 : at_once ? int(r->final_mode) : 0600;
    int fd = open_name(*r, r->host_temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno != EEXIST) return failed(r, kReplaceFailed);
      if (remove_leftover(r) != 1) return -1;
      continue;
    }
    r->fd = fd;  // removed by replace_abandon from here on
    if (dos_lock(fd, kDosLockExclusive) != 0) return failed(r, kReplaceFailed);
    struct stat made {};
    if (::fstat(fd, &made) != 0) return failed(r, kReplaceFailed);
    r->temp_dev = made.st_dev;
    r->temp_ino = made.st_ino;
    if (at_once && (made.st_uid != r->final_uid || made.st_gid != r->final_gid ||
                    (made.st_mode & 07777) != r->final_mode)) {
      // Not made as the final file after all (a directory that gives its
      // own group): made again, private until it is.
      remove_name(*r, r->host_temp);
      ::close(fd);
      r->fd = -1;
      at_once = false;
      continue;
    }
    if (r->final_fd >= 0 && !at_once) {
      // Owner first: a change of owner clears the set-id bits.
      if ((made.st_uid != r->final_uid || made.st_gid != r->final_gid) &&
          ::fchown(fd, r->final_uid, r->final_gid) != 0 && ::fchown(fd, uid_t(-1), r->final_gid) != 0) {
        // Not ours to give away: the file keeps this run's owner.
      }
      if (::fchmod(fd, r->final_mode) != 0) return failed(r, kReplaceFailed);
    }
    return 1;
  }
  errno = EWOULDBLOCK;
  return failed(r, kReplaceInUse);
}

// A replacement of dos_path starting: its final file found and locked, the
// temporary file's name chosen. 1, or -1 after giving up.
int start_replacement(ReplaceFile* r, const std::string& dos_path) {
  r->path = dos_path;
  r->temp = replace_temp_name(dos_path);
  r->host.clear();
  r->host_temp.clear();
  r->why.clear();
  r->final_exists = false;
  r->final_size = 0;
  r->followed = false;
  r->fd_borrowed = false;
  r->temp_let_go = false;
  r->temp_dev = 0;
  r->temp_ino = 0;
  r->done = false;
  r->in_place = false;
  r->synced = false;
  r->status = kReplaceOk;
  if (lock_final(r) != 1) return -1;
  r->host_temp = temp_host_path(*r);
  if (host_dir(r->host_temp) != r->dir_host) release_dir(r);  // both names in it, or neither
  return 1;
}

// replace_open and replace_open_fd.
int open_replacement(ReplaceFile* r, const std::string& dos_path, bool stream) {
  if (start_replacement(r, dos_path) != 1 || create_temp(r) != 1) return -1;
  if (stream) {
    r->f = dos_fdopen(r->fd, "wb");
    if (!r->f) return failed(r, kReplaceFailed);
  }
  return 1;
}

// Copies into the open replacement what `read_some(buf, n)` gives (bytes
// read, -1 on failure; fewer than n at the end). 1, or -1 after giving up.
template <class Read>
int copy_into(ReplaceFile* r, Read read_some) {
  char buf[65536];
  for (;;) {
    ssize_t got = read_some(buf, sizeof buf);
    if (got < 0 || !write_whole(r->fd, buf, size_t(got))) return failed(r, kReplaceFailed);
    if (size_t(got) < sizeof buf) return 1;
  }
}

// Forces the directory holding host path `host` to the disk. 0, or -1.
int sync_host_dir(const std::string& host) {
  if (fault_hit(kFaultSyncDir)) return -1;
  const std::string dir = host_dir(host);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

}  // namespace

std::string replace_temp_name(const std::string& dos_path) { return dos_path + ".tmp"; }

ReplaceFile::~ReplaceFile() { replace_abandon(this); }

int replace_open(ReplaceFile* r, const std::string& dos_path) { return open_replacement(r, dos_path, true); }

int replace_open_fd(ReplaceFile* r, const std::string& dos_path) { return open_replacement(r, dos_path, false); }

bool write_whole(int fd, const void* buf, size_t n) {
  const char* at = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t put = dos_write(fd, at, n);
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    at += put;
    n -= size_t(put);
  }
  return true;
}

// The temporary file let go (replace_let_temp_go) opened again from the
// held directory, when its name still names the file made; -1 with errno.
int reopen_temp(const ReplaceFile& r) {
  struct stat made {};
  made.st_dev = r.temp_dev;
  made.st_ino = r.temp_ino;
  if (!names_file(r, r.host_temp, made)) {
    errno = EBUSY;
    return -1;
  }
  return open_name(r, r.host_temp, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int replace_sync(ReplaceFile* r) {
  if (r->done || (r->fd < 0 && !r->temp_let_go)) {
    errno = EBADF;
    return failed(r, kReplaceFailed);
  }
  if (r->fd < 0) {
    const int fd = reopen_temp(*r);
    const bool synced = fd >= 0 && dos_fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    errno = error;
    if (!synced) return failed(r, kReplaceFailed);
  } else if ((r->f ? dos_fsync(r->f) : dos_fsync(r->fd)) != 0) {
    return failed(r, kReplaceFailed);
  }
  r->synced = true;
  return 1;
}

int replace_hold_dir_of(ReplaceFile* r, const std::string& dos_path, struct stat* st) {
  const std::string host = dos_spelled_path(dos_path);
  if (host.empty()) return -1;
  hold_dir(r, host, dos_drive_root(dos_path));
  return r->dir_fd >= 0 && ::fstat(r->dir_fd, st) == 0 ? 1 : -1;
}

int replace_let_temp_go(ReplaceFile* r) {
  if (r->done || r->fd < 0 || r->f || r->fd_borrowed || r->final_fd < 0 || r->dir_fd < 0) return 0;
  ::close(r->fd);
  r->fd = -1;
  r->temp_let_go = true;
  return 1;
}

int replace_rename(ReplaceFile* r) {
  if (!r->synced && replace_sync(r) != 1) return -1;
  // The temporary name must still be this run's file: whatever another
  // program put under it instead is never renamed into place (an exchange
  // of the names is checked after, and undone).
  struct stat ours {};
  ours.st_dev = r->temp_dev;
  ours.st_ino = r->temp_ino;
  bool checked = false;
  const int moved = swap_into_place(*r, ours, &checked);
  if (moved < 0) return failed(r, kReplaceFailed);
  if (moved == 0) {
    // Not ours under the temporary name (put back after an exchange): refused.
    return refused(r, EBUSY, r->host_temp + " was replaced by another program");
  }
  r->done = true;
  if (!checked && !names_file(*r, r->host, ours)) {
    // A plain rename (no exchange here) took what was swapped in: it is
    // not this run's file, and the run says so.
    r->status = kReplaceRefused;
    r->error = EBUSY;
    r->why = r->host_temp + " was replaced by another program";
    errno = EBUSY;
    replace_abandon(r);
    return -1;
  }
  // The new file is in place and its bytes on the disk: the close after a
  // sync has nothing left to lose.
  if (r->f)
    dos_fclose(r->f);
  else if (!r->fd_borrowed && r->fd >= 0)
    dos_close(r->fd);
  r->f = nullptr;
  r->fd = -1;
  r->fd_borrowed = false;
  r->temp_let_go = false;
  if (r->final_fd >= 0) dos_close(r->final_fd);
  r->final_fd = -1;
  release_dir(r);
  return 1;
}

int replace_take_final(ReplaceFile* r) {
  const int fd = r->final_fd;
  r->final_fd = -1;
  return fd;
}

int replace_commit(ReplaceFile* r) {
  if (replace_rename(r) != 1) return -1;
  // The new file is in place; only a forced directory keeps it there
  // through a power cut, and a caller must not build on it before.
  if (sync_host_dir(r->host) != 0) {
    r->in_place = true;
    r->status = kReplaceFailed;
    r->error = errno ? errno : EIO;
    return -1;
  }
  return 1;
}

std::string replace_reason(const ReplaceFile& r) {
  const std::string text = dos_strerror(r.error);
  if (r.why.empty()) return text;
  // The codes a refusal of the names carries say nothing of their own.
  if (r.error == EXDEV || r.error == EBUSY) return r.why;
  return r.why + " (" + text + ")";
}

void replace_abandon(ReplaceFile* r) {
  const int error = errno;
  if (r->temp_let_go) {
    // Removed while the final file's lock keeps other runs away, when the
    // name is still the file made.
    struct stat made {};
    made.st_dev = r->temp_dev;
    made.st_ino = r->temp_ino;
    if (!r->done && names_file(*r, r->host_temp, made)) remove_name(*r, r->host_temp);
    r->temp_let_go = false;
  }
  if (r->fd >= 0) {
    // Removed while its lock is still held, so no other run's file goes.
    if (!r->done) remove_name(*r, r->host_temp);
    if (r->f)
      std::fclose(r->f);
    else if (!r->fd_borrowed)
      ::close(r->fd);
    r->f = nullptr;
    r->fd = -1;
    r->fd_borrowed = false;
  }
  if (r->final_fd >= 0) ::close(r->final_fd);
  r->final_fd = -1;
  release_dir(r);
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
  if (replace_open_fd(r, to) != 1) return -1;
  FILE* source = in.get();
  return copy_into(r, [source](char* buf, size_t n) -> ssize_t {
    size_t got = dos_fread(buf, 1, n, source);
    return std::ferror(source) ? -1 : ssize_t(got);
  });
}

bool replace_names_final_of(const ReplaceFile& from, const std::string& to) {
  struct stat st {};
  return from.final_fd >= 0 && ::fstat(from.final_fd, &st) == 0 && st.st_nlink > 1 &&
         replace_names_beside(from, dos_host_path(to), st);
}

bool replace_names_beside(const ReplaceFile& r, const std::string& host, const struct stat& st) {
  return !host.empty() && names_file(at_beside(r, host), st);
}

int replace_hold_final(const ReplaceFile& r) {
  if (r.host.empty()) return -1;
  const At a = at(r, r.host);
  return ::openat(a.dir, a.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

FileBeside::~FileBeside() {
  if (dir >= 0) ::close(dir);
}

int replace_find_beside(const ReplaceFile& r, const std::string& dos_name, FileBeside* f) {
  f->host = dos_host_path(dos_name);
  if (f->host.empty()) return 0;
  const std::string dir = host_dir(f->host);
  f->dir = r.dir_fd >= 0 && dir == r.dir_host ? ::fcntl(r.dir_fd, F_DUPFD_CLOEXEC, 0)
                                              : dos_open_dir_inside(dir, dos_drive_root(dos_name));
  if (f->dir < 0) return -1;
  const char* name = f->host.c_str() + (f->host.rfind('/') + 1);
  // As the name is found by a DOS program: a symlink to nothing is no file.
  struct stat st {};
  if (::fstatat(f->dir, name, &st, 0) != 0 || ::fstatat(f->dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ::close(f->dir);
    f->dir = -1;
    return 0;
  }
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  return 1;
}

int replace_remove_beside(FileBeside* f) {
  if (f->dir < 0) return 1;
  const At a{f->dir, f->host.c_str() + (f->host.rfind('/') + 1)};
  struct stat st {};
  if (::fstatat(a.dir, a.name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 1 : -1;
  if (st.st_dev != f->dev || st.st_ino != f->ino) {
    errno = EBUSY;  // another program's file now: it stays
    return -1;
  }
  return remove_at(a, f->host) == 0 ? 1 : -1;
}

int replace_open_link_of(ReplaceFile* r, const ReplaceFile& from, const struct stat& held, const std::string& to) {
  struct stat st = held;
  if (from.final_fd < 0 || from.host.empty() || !S_ISREG(st.st_mode)) return 0;
  if (st.st_nlink > 1) {
    // The temporary name a stopped run gave the file goes: the lock that run
    // held is this run's now, through `from`.
    // It is reached from `from`'s directory, as the link is made.
    const std::string left = dos_host_path(replace_temp_name(to));
    const At a = at_beside(from, left);
    if (!left.empty() && names_file(a, st) && (remove_at(a, left) != 0 || ::fstat(from.final_fd, &st) != 0))
      return 0;
    if (st.st_nlink > 1) return 0;
  }
  // A leftover under the temporary name (a copy a stopped run made, a
  // symlink, a special file) goes, once no other run holds it; the link
  // is then made where nothing is (link(2) never replaces a name).
  // A backup beside the file is reached from the directory `from` holds.
  if (from.dir_fd >= 0) {
    release_dir(r);
    r->dir_fd = from.dir_fd;
    r->dir_host = from.dir_host;
    r->dir_borrowed = true;
  }
  if (start_replacement(r, to) != 1) return -1;
  int linked = link_names(from, *r);
  if (linked != 0 && errno == EEXIST) {
    if (remove_leftover(r) != 1) return -1;
    linked = link_names(from, *r);
  }
  if (linked != 0) {
    replace_abandon(r);  // only the final file's lock to let go: no name was made
    return 0;
  }
  // The temporary file is the linked one, through `from`'s descriptor,
  // which holds its lock: no descriptor of its own.
  r->fd = from.final_fd;
  r->fd_borrowed = true;
  r->temp_dev = st.st_dev;
  r->temp_ino = st.st_ino;
  return 1;
}

int replace_open_copy_of(ReplaceFile* r, const ReplaceFile& from, const std::string& to) {
  if (from.final_fd < 0) {
    // Never by its name, which may lead elsewhere by now.
    r->status = kReplaceFailed;
    r->error = errno = EBADF;
    return -1;
  }
  if (replace_open_fd(r, to) != 1) return -1;
  off_t at = 0;
  const int fd = from.final_fd;
  return copy_into(r, [fd, &at](char* buf, size_t n) -> ssize_t {
    ssize_t got = dos_pread(fd, buf, n, at);
    if (got > 0) at += got;
    return got;
  });
}
