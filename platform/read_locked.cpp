/*
 * Takes the size from the stream once it is open and locked, then reads exactly that many bytes
 * through it, so size and contents come from one file even if the name is replaced meanwhile.
 */
#include "platform/read_locked.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_file.h"

namespace {

// Callers build `text` from errno before this runs, so the close cannot change the reason
// reported.
FILE* refuse(FILE* f, std::string* why, const std::string& text) {
  if (f) dos_fclose(f);
  *why = text;
  return nullptr;
}

}  // namespace

FILE* open_locked(const std::string& dos_path, uint64_t* size, std::string* why) {
  // Refuses a FIFO, device or socket without blocking on it, and takes the
  // lock on the file the name names once locked.
  FILE* f = dos_fopen_locked(dos_path, "rb", kDosLockShared);
  if (!f && errno == EWOULDBLOCK) return refuse(nullptr, why, "a program is writing it (locked)");
  if (!f) return refuse(nullptr, why, dos_strerror(errno));
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return refuse(f, why, dos_strerror(errno));
  if (S_ISDIR(st.st_mode)) return refuse(f, why, dos_strerror(EISDIR));
  *size = uint64_t(st.st_size);
  return f;
}

int read_locked(const std::string& dos_path, size_t limit, std::string* bytes, std::string* why) {
  uint64_t size = 0;
  FILE* f = open_locked(dos_path, &size, why);
  return f ? read_opened(f, size, limit, bytes, why) : -1;
}

int read_opened(FILE* f, uint64_t size, size_t limit, std::string* bytes, std::string* why) {
  if (size > limit) {
    dos_fclose(f);
    *why = "larger than " + std::to_string(limit >> 20) + " MiB";
    return 0;
  }
  bytes->assign(size_t(size), '\0');
  // Cleared so that a short read which sets no errno is reported as an early end, not with a stale
  // error.
  errno = 0;
  // An empty file skips the read: 0 bytes got equals size 0, which counts as success.
  const size_t got = size ? dos_fread(&(*bytes)[0], 1, size_t(size), f) : 0;
  const bool failed = got != size_t(size);
  const int err = errno;
  dos_fclose(f);
  if (failed) {
    *why = err ? dos_strerror(err) : "the file ended before its size";
    return -1;
  }
  return 1;
}
