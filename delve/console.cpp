// What DELVE says on the console and the error stream when something fails.
#include <cerrno>
#include <cstdio>

#include "delve/delve.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

// Written by length and not as a format, so a '%' in a file name goes out as it stands.
void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Falls back to the DOS name when it maps to no host path, so that the error line still names the
// file.
std::string host_of(const std::string& dos_name) {
  const std::string host = dos_host_path(dos_name);
  return host.empty() ? dos_name : host;
}

std::string reason_of(int error) {
  // An error of 0 is shown as EIO, so a failure that left no errno still gets a failure text.
  return error == EWOULDBLOCK ? "in use by another program" : dos_strerror(error ? error : EIO);
}

void explain(const std::string& host, const std::string& reason) {
  // Standard output is buffered apart from the error stream; flushing it first keeps the message
  // ahead of its reason.
  std::fflush(stdout);
  std::fprintf(stderr, "delve: %s: %s\n", host.c_str(), reason.c_str());
}

void fail_area(AreaOutcomes& areas, long area, const std::string& message, int error, const std::string& name) {
  say(message);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", dos_strerror(error).c_str());
  explain(host_of(name), reason_of(error));
  mark_failed(areas, area);
}

int abnormal_end(AreaOutcomes& areas, long area, const std::string& message, int error, const std::string& name) {
  fail_area(areas, area, message, error, name);
  // The constant -1 lets a caller report and return in one statement.
  return -1;
}

void in_use(AreaOutcomes& areas, long area, const std::string& name, const std::string& host) {
  say(quoted(name) + " is in use\n");
  explain(host.empty() ? host_of(name) : host, reason_of(EWOULDBLOCK));
  mark_failed(areas, area);
}

void refuse(AreaOutcomes& areas, long area, const std::string& name, const std::string& why) {
  explain(name, why);
  mark_failed(areas, area);
}

std::string quoted(const std::string& name) { return "\x60" + name + "'"; }
