#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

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
