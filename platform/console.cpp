#include "platform/console.h"

#include <csignal>
#include <cstdio>

void console_keep_going() { std::signal(SIGPIPE, SIG_IGN); }

bool console_lost() {
  const bool flushed = std::fflush(stdout) == 0;
  return !flushed || std::ferror(stdout) != 0;
}
