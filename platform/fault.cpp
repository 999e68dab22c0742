#include "platform/fault.h"

#ifdef WREN_FAULT_INJECTION
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

bool fault_hit(FaultOp) {
  static long target = [] {
    const char* at = std::getenv("WREN_FAULT_AT");
    return at ? std::atol(at) : 0L;
  }();
  static long count = 0;
  if (target <= 0 || ++count != target) return false;
  if (const char* mark = std::getenv("WREN_FAULT_MARK")) {
    int fd = ::open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::close(fd);
  }
  errno = EIO;
  return true;
}
#endif
