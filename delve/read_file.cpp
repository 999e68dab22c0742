// The board files DELVE only reads (delve.h, ReadFile).
#include <cerrno>

#include "delve/delve.h"

FILE* ReadFile::open() {
  if (!tried) {
    tried = true;
    f.reset(dos_fopen_locked(name, "rb", kDosLockShared));
    error = f ? 0 : errno ? errno : EIO;
  }
  return f.get();
}
