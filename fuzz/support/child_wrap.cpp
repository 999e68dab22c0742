// The link-time wraps of the whole program targets that still need them
// (DELVE and MARKSEED: -Wl,--wrap=exit and --wrap of the mangled
// dos_host_path). Only a link that asks for the wraps pulls this file in.
// In the child, exit() ends the run as a return from the program does, and
// every host path the platform layer forms is kept inside the board
// directory: a path that leads outside becomes a name inside it that does
// not exist, so the program goes on as when the file is missing.
#include <string>
#include <vector>

#include "fuzz/support/child_run.h"

std::string real_dos_host_path(const std::string& dos_path) asm(
    "__real__Z13dos_host_pathRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
std::string wrapped_dos_host_path(const std::string& dos_path) asm(
    "__wrap__Z13dos_host_pathRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");

extern "C" void __real_exit(int status) __attribute__((noreturn));
extern "C" void __wrap_exit(int status) __attribute__((noreturn));

namespace {

// The path with "." and ".." resolved, without looking at the disk.
std::string lexical_normal(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string wrapped_dos_host_path(const std::string& dos_path) {
  std::string host = real_dos_host_path(dos_path);
  const std::string& root = fuzz::program_child_root();
  if (!fuzz::in_program_child() || root.empty()) return host;
  std::string absolute = !host.empty() && host[0] == '/' ? host : root + "/" + host;
  std::string normal = lexical_normal(absolute);
  if (normal == root || normal.compare(0, root.size() + 1, root + "/") == 0) return host;
  return root + "/.outside-the-board";
}

extern "C" void __wrap_exit(int status) {
  if (fuzz::in_program_child()) fuzz::finish_program_child(status);
  __real_exit(status);
}
