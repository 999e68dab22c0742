// The board files DELVE only reads (delve.h, ReadFile).
#include <cerrno>
#include <climits>

#include "delve/delve.h"

FILE* ReadFile::open() {
  if (!tried) {
    tried = true;
    f.reset(dos_fopen_locked(name, "rb", kDosLockShared));
    error = f ? 0 : errno ? errno : EIO;
    at = 0;  // a stream opens at the start
    at_known = f != nullptr;
  }
  return f.get();
}

int ReadFile::seek(uint64_t pos) {
  if (at_known && at == pos) return 0;
  at_known = false;
  if (pos > uint64_t(LONG_MAX)) {
    errno = EINVAL;
    return -1;
  }
  if (dos_fseek(f.get(), long(pos), SEEK_SET) != 0) return -1;
  at = pos;
  at_known = true;
  return 0;
}
