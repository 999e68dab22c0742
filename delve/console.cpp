/*
 * Console output for DELVE; abnormal_end flushes standard output first, so its message precedes
 * the system's text on a shared terminal.
 */
#include <cstdio>
#include <cstring>

#include "delve/delve.h"

void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int abnormal_end(const std::string& message, int error) {
  say(message);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", std::strerror(error));
  return -1;
}

std::string quoted(const std::string& name) { return "\x60" + name + "'"; }
