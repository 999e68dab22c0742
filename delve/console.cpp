#include <cstdio>

#include "delve/delve.h"
#include "platform/dos_file.h"

void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void fail_area(const std::string& message, int error) {
  say(message);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", dos_strerror(error).c_str());
  area_failed = true;
}

int abnormal_end(const std::string& message, int error) {
  fail_area(message, error);
  return -1;
}

void refuse(const std::string& name, const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "delve: %s: %s\n", name.c_str(), why.c_str());
  area_failed = true;
}

std::string quoted(const std::string& name) { return "\x60" + name + "'"; }
