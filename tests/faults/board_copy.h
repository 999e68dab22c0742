// A fresh copy of the sample board for each run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/faults/sweep.h"
#include "testkit/files.h"
#include "testkit/run.h"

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

// The same files with the same bytes; a difference is reported by path.
inline void expect_same_files(const std::map<std::string, std::string>& got,
                              const std::map<std::string, std::string>& want) {
  for (const auto& [path, bytes] : want) {
    auto it = got.find(path);
    if (it == got.end())
      ADD_FAILURE() << path << " is missing";
    else
      EXPECT_TRUE(it->second == bytes) << path << " differs";
  }
  for (const auto& [path, bytes] : got)
    if (!want.count(path)) ADD_FAILURE() << path << " should not be there";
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
// environment `env_for` gives for that directory, in its subdirectory
// `cwd_below` ("" = the board's root).
inline BoardRun run_on_board(const BoardLayout& lay_out, const std::string& program,
                             const std::vector<std::string>& args, const BoardEnv& env_for,
                             const std::string& cwd_below = "") {
  TempDir d;
  lay_out(d.path());
  BoardRun run;
  run.before = board_files(d.path());
  run.r = run_program(program, args, RunOptions{d / cwd_below, env_for(d.path()), {}, "", false});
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
  EXPECT_EQ(b.run.r.status, clean.r.status);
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

// A program as the interruption sweeps run it on a board: the plain build
// and the one with the fault hook.
struct BoardProgram {
  std::string plain, faulty;
  std::vector<std::string> args;
  BoardEnv env_for;
  std::string cwd_below;  // the run's directory below the board's root
};

inline BoardRun run_on_board(const BoardLayout& lay_out, const BoardProgram& p) {
  return run_on_board(lay_out, p.plain, p.args, p.env_for, p.cwd_below);
}

// An interrupted run and the second, uninterrupted one after it.
struct InterruptedRun {
  BoardFaultRun first;                      // what the interrupted run said and left
  RunResult again;                          // the second run
  std::map<std::string, std::string> after;  // every file the second run left
};

// The second run did what one uninterrupted run does.
inline void expect_like_one_run(const InterruptedRun& i, const BoardRun& clean) {
  EXPECT_EQ(i.again.status, clean.r.status);
  EXPECT_EQ(i.again.out, clean.r.out);
  expect_same_files(i.after, clean.after);
}

// sweep_shard over runs killed at their k-th file operation or with their
// k-th write torn (`kind`). A run the interruption did not reach must do
// what `clean` did. A killed run must have died of it; a torn write that
// is not reported must have lost nothing (it may have torn a rewrite of
// bytes already there) and leave what `clean` left. `whole` checks what every
// interrupted run left; then the plain program runs again on those files,
// and `again` checks what that leaves (by default: what one uninterrupted
// run leaves).
inline int sweep_interrupted(int shard, const BoardLayout& lay_out, const BoardProgram& p, FaultKind kind,
                             const BoardRun& clean, const std::function<void(const BoardFaultRun&)>& whole,
                             const std::function<void(const InterruptedRun&)>& again = nullptr) {
  return sweep_shard(shard, [&](int k) {
    TempDir d;
    lay_out(d.path());
    InterruptedRun i;
    const std::map<std::string, std::string> env = p.env_for(d.path());
    i.first.run = run_with_fault(p.faulty, p.args, d / p.cwd_below, env, kind, k, d / "fault.fired");
    std::remove((d / "fault.fired").c_str());
    i.first.files = board_files(d.path());
    if (i.first.run.failed.empty()) {
      expect_no_crash(i.first.run.r);
      expect_as_clean(i.first, clean);
      return false;
    }
    SCOPED_TRACE("interrupted at " + i.first.run.failed + "\n" + i.first.run.r.out);
    if (kind == kKillFault) {
      EXPECT_EQ(i.first.run.r.status, kKilledStatus);
    } else {
      expect_no_crash(i.first.run.r);
      if (i.first.run.r.status == clean.r.status) expect_as_clean(i.first, clean);
    }
    whole(i.first);
    i.again = run_program(p.plain, p.args, RunOptions{d / p.cwd_below, env, {}, "", false});
    i.after = board_files(d.path());
    if (again)
      again(i);
    else
      expect_like_one_run(i, clean);
    return true;
  });
}
