#include <cerrno>
#include <cstdio>

#include "markseed/seed.h"
#include "platform/dos_file.h"

void report_host(const std::string& host_path, int error) {
  std::fprintf(stderr, "markseed: %s: %s\n", host_path.c_str(), dos_strerror(error ? error : EIO).c_str());
}
