// The fault hook of the test-only faulty builds: counts operations and
// fails the one the environment names (see fault.h).
#include "platform/fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

long env_count(const char* name) {
  const char* at = std::getenv(name);
  return at ? std::atol(at) : 0L;
}

// Counts one more event against its target; on the target, leaves the mark
// file and errno and says so.
void leave_mark(const char* what) {
  if (const char* mark = std::getenv("WREN_FAULT_MARK")) {
    int fd = ::open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ssize_t written = ::write(fd, what, std::strlen(what));
      (void)written;
      ::close(fd);
    }
  }
}

// Counters are shared by a program's threads (a reader on a second one, closes on several).
bool count_to(long target, std::atomic<long>* count, int error, const char* what) {
  if (target <= 0 || ++*count != target) return false;
  leave_mark(what);
  errno = error;
  return true;
}

const char* const kOpNames[] = {"open",  "read", "write", "seek",    "close",
                                "rename", "delete", "sync", "lock", "truncate", "syncdir"};

}  // namespace

// WREN_FAULT_RUN_AT=k runs the shell command WREN_FAULT_RUN just before the
// k-th file operation (then goes on): a race test's other program, acting
// at that instant (a name swapped for a symlink, a file replaced).
void run_at(FaultOp op) {
  static long target = env_count("WREN_FAULT_RUN_AT");
  static std::atomic<long> count{0};
  if (target <= 0 || ++count != target) return;
  leave_mark(kOpNames[op]);
  if (const char* command = std::getenv("WREN_FAULT_RUN")) {
    const int error = errno;
    const int ran = std::system(command);
    (void)ran;
    errno = error;
  }
}

bool fault_hit(FaultOp op) {
  run_at(op);
  static long target = env_count("WREN_FAULT_AT");
  static std::atomic<long> count{0};
  static long kill_target = env_count("WREN_FAULT_KILL_AT");
  static std::atomic<long> kill_count{0};
  if (count_to(kill_target, &kill_count, 0, kOpNames[op])) ::kill(::getpid(), SIGKILL);
  return count_to(target, &count, EIO, kOpNames[op]);
}

size_t fault_tear(size_t n) {
  static long target = env_count("WREN_FAULT_TEAR_AT");
  static std::atomic<long> count{0};
  if (!count_to(target, &count, ENOSPC, "tear")) return n;
  return n / 2;
}

void fault_stream_error(FILE* f) {
#ifdef _IO_ERR_SEEN
  if (f) f->_flags |= _IO_ERR_SEEN;  // glibc: what a failed read or write leaves
#else
  (void)f;
#endif
}

bool fault_hit(FaultOp op, FILE* f) {
  if (!fault_hit(op)) return false;
  fault_stream_error(f);
  return true;
}

bool fault_alloc_hit() {
  static long target = env_count("WREN_FAULT_ALLOC_AT");
  static std::atomic<long> count{0};
  return count_to(target, &count, ENOMEM, "alloc");
}

bool fault_thread_hit() {
  static long target = env_count("WREN_FAULT_THREAD_AT");
  static std::atomic<long> count{0};
  if (target <= 0 || ++count < target) return false;
  leave_mark("thread");
  errno = EAGAIN;
  return true;
}
