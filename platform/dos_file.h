// File services on DOS paths: every name goes through dos_host_path, every
// operation through the fault hook. Streams (FILE*) for records and text,
// descriptors for the index library's block I/O.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

// errno for a name that is not a regular file (a FIFO, device or socket):
// every open of the file services refuses such a name, and a directory
// (EISDIR), without blocking on it. Its text comes from dos_strerror.
constexpr int kDosNotRegular = 20050;

// errno for a file to be written in place that a symlink (or a directory
// symlink on its way) leads to outside its drive, or to a file of another
// name: the same rule as for a file replaced as a whole.
constexpr int kDosOutsideLink = 20051;

// strerror, knowing kDosNotRegular and kDosOutsideLink too.
std::string dos_strerror(int error);

// Streams. Modes as for fopen; files are always binary on the host.
FILE* dos_fopen(const std::string& dos_path, const char* mode);
size_t dos_fread(void* buf, size_t size, size_t count, FILE* f);
size_t dos_fwrite(const void* buf, size_t size, size_t count, FILE* f);
int dos_fseek(FILE* f, long offset, int whence);
int dos_fclose(FILE* f);  // 0 or EOF; also reports a failed flush
// Flushes the stream and forces its bytes to the disk (fsync). 0 or -1.
int dos_fsync(FILE* f);
// Writes the whole text; true when every byte was written.
bool dos_fputs(const std::string& text, FILE* f);

// Closes on scope exit, for paths that return early.
struct DosFileCloser {
  void operator()(FILE* f) const { dos_fclose(f); }
};
using DosFile = std::unique_ptr<FILE, DosFileCloser>;

// Descriptors.
int dos_open(const std::string& dos_path, int flags, int mode = 0644);
ssize_t dos_read(int fd, void* buf, size_t n);
ssize_t dos_write(int fd, const void* buf, size_t n);
off_t dos_lseek(int fd, off_t offset, int whence);
// Positioned transfers; they leave the file position alone.
ssize_t dos_pread(int fd, void* buf, size_t n, off_t offset);
ssize_t dos_pwrite(int fd, const void* buf, size_t n, off_t offset);
int dos_close(int fd);
int dos_fsync(int fd);
int dos_ftruncate(int fd, off_t length);
// A stream over an open descriptor (not counted: nothing reaches the disk).
FILE* dos_fdopen(int fd, const char* mode);

// Advisory whole-file locks (fcntl; open-file-description locks where the
// host has them, so that a lock belongs to one open file, not to the whole
// process). Shared needs the descriptor open for reading, exclusive for
// writing. Never waits: 0 when held, -1 with errno EWOULDBLOCK when another
// open file holds a conflicting lock, -1 with another errno on failure.
enum DosLockKind { kDosLockShared, kDosLockExclusive };
int dos_lock(int fd, DosLockKind kind);

// Opens a file and takes `kind` of lock on it, then checks that the name
// still names the file locked (another program may have put a new file
// under it between the open and the lock) and starts again when it does
// not, a few times. nullptr / -1 with errno: EWOULDBLOCK when another open
// file holds the lock (or the name kept changing); kDosOutsideLink when the
// file is opened for writing and lies outside its drive or behind a
// symlink to a file of another name. A file system that keeps
// no locks (EINVAL, ENOLCK) stops a shared lock, which only keeps writers
// away, from nothing.
FILE* dos_fopen_locked(const std::string& dos_path, const char* mode, DosLockKind kind);
int dos_open_locked(const std::string& dos_path, int flags, DosLockKind kind);

// Names. 0 on success, -1 with errno set.
int dos_rename(const std::string& from, const std::string& to);
int dos_remove(const std::string& dos_path);
// Forces the directory holding `dos_path` to the disk, so that a rename or
// creation in it survives a power cut. 0 or -1.
int dos_sync_dir(const std::string& dos_path);

// Reads a whole file, at most `limit` bytes; false when it cannot be opened
// or read.
bool dos_read_file(const std::string& dos_path, std::string* bytes, size_t limit = size_t(1) << 30);
