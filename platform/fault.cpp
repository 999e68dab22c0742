#include "platform/fault.h"

#ifdef WREN_FAULT_INJECTION
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

long env_count(const char* name) {
  const char* at = std::getenv(name);
  return at ? std::atol(at) : 0L;
}

// Counts one more event against its target; on the target, leaves the mark
// file and errno and says so.
bool count_to(long target, long* count, int error, const char* what) {
  if (target <= 0 || ++*count != target) return false;
  if (const char* mark = std::getenv("WREN_FAULT_MARK")) {
    int fd = ::open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ssize_t written = ::write(fd, what, std::strlen(what));
      (void)written;
      ::close(fd);
    }
  }
  errno = error;
  return true;
}

const char* const kOpNames[] = {"open", "read", "write", "seek", "close", "rename", "delete"};

}  // namespace

bool fault_hit(FaultOp op) {
  static long target = env_count("WREN_FAULT_AT");
  static long count = 0;
  return count_to(target, &count, EIO, kOpNames[op]);
}

bool fault_hit(FaultOp op, FILE* f) {
  if (!fault_hit(op)) return false;
#ifdef _IO_ERR_SEEN
  if (f) f->_flags |= _IO_ERR_SEEN;  // glibc: what a failed read or write leaves
#endif
  return true;
}

bool fault_alloc_hit() {
  static long target = env_count("WREN_FAULT_ALLOC_AT");
  static long count = 0;
  return count_to(target, &count, ENOMEM, "alloc");
}
#endif
