#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/version.h"

namespace {
bool stdout_was_closed = false;
char stdout_buffer[64 * 1024];  // standard output's, once console_buffer_output gives it
}

void console_keep_going() {
  std::signal(SIGPIPE, SIG_IGN);
  // A standard stream started closed would hand its number to the first
  // file the program opens, and the console would be written into it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdout_was_closed = true;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool console_lost() {
  const bool flushed = std::fflush(stdout) == 0;
  return stdout_was_closed || !flushed || std::ferror(stdout) != 0;
}

void console_buffer_output() {
  if (!::isatty(fileno(stdout))) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}

bool console_lost_said(const char* program) {
  errno = 0;  // the reason of a failed flush, not of something earlier
  if (!console_lost()) return false;
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno ? errno : EIO));
  return true;
}

int console_answer(InfoRequest request, const char* program, void (*usage)(), int lost_status) {
  switch (request) {
    case kHelpRequest:
      usage();
      break;
    case kVersionRequest:
      std::printf("%s (wrenutil) %s\n", program, kWrenVersion);
      break;
    case kRunRequest:
      return -1;
  }
  return console_lost() ? lost_status : 0;
}
