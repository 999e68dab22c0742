// Every file of a board with its bytes and modification time, for runs that
// must leave a board exactly as it was (a write of the same bytes shows);
// runs as the user who owns the board; locks another program holds.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "platform/dos_file.h"
#include "tests/faults/board_copy.h"
#include "testkit/tools.h"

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

// Runs `program` on the board in `root` as the user who owns it: as uid and
// gid 1000, who is given the whole board, through `setpriv` when the test
// runs as root (who may write any file), else as itself.
inline RunResult run_as_owner(const std::string& root, const std::string& setpriv, const std::string& program,
                              const std::vector<std::string>& args, const RunOptions& options,
                              const std::vector<std::string>& before = {}) {
  // `before`: a command that starts the rest (prlimit ... --), run as root
  // so that setpriv itself starts the program: a shell as the other user
  // could not reach a build in a directory only its owner may enter.
  std::vector<std::string> line(before.begin() + (before.empty() ? 0 : 1), before.end());
  if (::geteuid() == 0) {
    EXPECT_EQ(missing_tool(setpriv, "setpriv"), "");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      EXPECT_EQ(::lchown(e.path().c_str(), 1000, 1000), 0);
    EXPECT_EQ(::chown(root.c_str(), 1000, 1000), 0);
    line.insert(line.end(), {setpriv, "--reuid=1000", "--regid=1000", "--clear-groups"});
  }
  line.push_back(program);
  line.insert(line.end(), args.begin(), args.end());
  if (before.empty()) {
    const std::string first = line.front();
    line.erase(line.begin());
    return run_program(first, line, options);
  }
  return run_program(before.front(), line, options);
}

// A lock that another program holds on a file, for as long as this lives.
struct HeldLock {
  int fd = -1;
  HeldLock(const std::string& path, DosLockKind kind) {
    fd = ::open(path.c_str(), kind == kDosLockShared ? O_RDONLY : O_RDWR | O_CREAT, 0644);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(dos_lock(fd, kind), 0) << path;
  }
  ~HeldLock() { ::close(fd); }
};
// The same, or none for an empty path.
inline std::unique_ptr<HeldLock> hold(const std::string& root, const std::string& below, DosLockKind kind) {
  return below.empty() ? nullptr : std::make_unique<HeldLock>(root + "/" + below, kind);
}

// One case of a failure table: the board in `root` laid out and changed,
// its state then, and the run made with `held` held by another program.
struct CaseRun {
  std::map<std::string, FileState> before;
  RunResult r;
};
template <class LayOut, class Change, class Run>
CaseRun run_case(const std::string& root, LayOut lay_out, Change change, const std::string& held, DosLockKind kind,
                 Run run) {
  lay_out(root);
  change(root);
  CaseRun c;
  c.before = board_state(root);
  const auto other = hold(root, held, kind);
  c.r = run();
  return c;
}
