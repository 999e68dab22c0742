// A fresh copy of the sample board for each run.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"

inline void copy_sample_board(const std::string& to) {
  std::filesystem::copy(std::string(SOURCE_DIR) + "/examples/board", to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Every regular file under root, by path relative to it, with its bytes.
inline std::map<std::string, std::string> board_files(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = read_file(e.path().string());
  return files;
}
