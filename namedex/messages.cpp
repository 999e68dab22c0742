/*
 * Builds the path and reason of a failure from errno values, library codes or a ReplaceFile's
 * state, for say_failure to print.
 */
#include "namedex/messages.h"

#include <cerrno>
#include <cstdio>

#include "CBT/cbtree.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

void say_failure(const std::string& host_path, const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "namedex: %s: %s\n", host_path.c_str(), reason.c_str());
}

std::string open_reason(int error) {
  // An error of 0 is worded as EIO, so a failure without errno still gets a reason.
  return error == EWOULDBLOCK ? "in use by another program" : dos_strerror(error ? error : EIO);
}

std::string library_reason(int error) { return error ? dos_strerror(error) : cberrmsg(cberrcode); }

std::string replace_failed_path(const ReplaceFile& r) {
  if (!r.host_temp.empty()) return r.host_temp;
  return r.host.empty() ? dos_host_path(r.path) : r.host;
}

std::string replace_failed_reason(const ReplaceFile& r) {
  // A lock conflict gets open_reason's fixed text, whatever error r holds.
  return r.status == kReplaceInUse ? open_reason(EWOULDBLOCK) : replace_reason(r);
}
