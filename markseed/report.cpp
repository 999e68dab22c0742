/*
 * Prints failure lines on standard error and turns errno values into reasons.
 */
#include <cerrno>
#include <cstdio>

#include "markseed/seed.h"
#include "platform/dos_file.h"

void report_host(const std::string& host_path, const std::string& reason) {
  std::fprintf(stderr, "markseed: %s: %s\n", host_path.c_str(), reason.c_str());
}

// A failure that left errno at 0 still gets an error's text.
std::string error_text(int error) { return dos_strerror(error ? error : EIO); }
