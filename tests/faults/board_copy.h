// A fresh copy of the sample board for each run.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/faults/sweep.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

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

// A fault-free run on a board: what the program said, and every file
// before and after.
struct BoardRun {
  RunResult r;
  std::map<std::string, std::string> before, after;
};

using BoardLayout = std::function<void(const std::string&)>;
using BoardEnv = std::function<std::map<std::string, std::string>(const std::string&)>;

// Runs `program` once in a fresh directory that `lay_out` fills, with the
// environment `env_for` gives for that directory.
inline BoardRun run_on_board(const BoardLayout& lay_out, const std::string& program,
                             const std::vector<std::string>& args, const BoardEnv& env_for) {
  TempDir d;
  lay_out(d.path());
  BoardRun run;
  run.before = board_files(d.path());
  run.r = run_program(program, args, RunOptions{d.path(), env_for(d.path()), {}, "", false});
  run.after = board_files(d.path());
  return run;
}

// A faulty run on a board: what it said and failed, and every file it left
// but the fault mark. Crashes and sanitizer reports are test failures.
struct BoardFaultRun {
  FaultRun run;
  std::map<std::string, std::string> files;
};

inline BoardFaultRun run_on_board_with_fault(const BoardLayout& lay_out, const std::string& program,
                                             const std::vector<std::string>& args, const BoardEnv& env_for,
                                             FaultKind kind, int k) {
  TempDir d;
  lay_out(d.path());
  BoardFaultRun b;
  b.run = run_with_fault(program, args, d.path(), env_for(d.path()), kind, k, d / "fault.fired");
  b.files = board_files(d.path());
  b.files.erase("fault.fired");
  expect_no_crash(b.run.r);
  return b;
}

// Did what the fault-free run did.
inline void expect_as_clean(const BoardFaultRun& b, const BoardRun& clean) {
  EXPECT_EQ(b.run.r.status, 0);
  EXPECT_EQ(b.run.r.out, clean.r.out);
  EXPECT_EQ(b.files, clean.after);
}

// sweep_shard over faulty runs on a board: a run that ended before its k-th
// operation must do what `clean` did; every run the fault reached goes to
// `fired`, under a trace of the failed operation and standard output.
inline int sweep_board(int shard, const BoardLayout& lay_out, const std::string& program,
                       const std::vector<std::string>& args, const BoardEnv& env_for, FaultKind kind,
                       const BoardRun& clean, const std::function<void(BoardFaultRun&)>& fired) {
  return sweep_shard(shard, [&](int k) {
    BoardFaultRun b = run_on_board_with_fault(lay_out, program, args, env_for, kind, k);
    if (b.run.failed.empty()) {
      expect_as_clean(b, clean);
      return false;
    }
    SCOPED_TRACE("failed " + b.run.failed + "\n" + b.run.r.out);
    fired(b);
    return true;
  });
}
