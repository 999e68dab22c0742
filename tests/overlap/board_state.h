// Every file of a board with its bytes and modification time, for runs that
// must leave a board exactly as it was (a write of the same bytes shows).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "tests/faults/board_copy.h"

struct FileState {
  std::string bytes;
  int64_t mtime_ns = 0;
  bool operator==(const FileState& o) const { return bytes == o.bytes && mtime_ns == o.mtime_ns; }
};

inline std::map<std::string, FileState> board_state(const std::string& root) {
  std::map<std::string, FileState> state;
  for (const auto& [path, bytes] : board_files(root)) {
    struct stat st {};
    EXPECT_EQ(::stat((root + "/" + path).c_str(), &st), 0) << path;
    state[path] = FileState{bytes, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return state;
}

// Sets every file's time stamps an hour into the past, so that a write of
// the run, even within the same second, moves them.
inline void age_files(const std::string& root) {
  const std::time_t past = std::time(nullptr) - 3600;
  const struct timespec times[2] = {{past, 0}, {past, 0}};
  for (const auto& [path, bytes] : board_files(root)) ::utimensat(AT_FDCWD, (root + "/" + path).c_str(), times, 0);
}
