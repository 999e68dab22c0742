// What a command line asks of a program besides its run: an argument that is
// exactly "--help" or "--version", anywhere on the line (the first of them
// counts), answers that and does nothing else.
#pragma once

#include <cstring>

enum InfoRequest { kRunRequest, kHelpRequest, kVersionRequest };

inline InfoRequest info_request(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kHelpRequest;
    if (std::strcmp(argv[i], "--version") == 0) return kVersionRequest;
  }
  return kRunRequest;
}
