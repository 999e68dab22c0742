#include "tallow/board_file.h"

#include <cstdio>

#include "platform/dos_path.h"

std::string board_file(const std::string& path) {
  std::string out, why;
  if (dos_board_path(path, &out, &why)) return out;
  std::fprintf(stderr, "tallow: %s: %s\n", path.c_str(), why.c_str());
  return "";
}
