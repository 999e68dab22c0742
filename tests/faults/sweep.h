// Fault sweeps: one run of a program for every k, the k-th file operation
// (WREN_FAULT_AT) or allocation (WREN_FAULT_ALLOC_AT) failing, the process
// killed at its k-th file operation (WREN_FAULT_KILL_AT) or its k-th write
// torn by a full disk (WREN_FAULT_TEAR_AT), until a run ends before its k-th
// one. The k are dealt out to shards, so that CTest can run a sweep side by
// side.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"

constexpr int kSweepShards = 6;
constexpr int kSweepLimit = 5000;  // no run here comes near it

enum FaultKind { kFileFault, kAllocFault, kKillFault, kTearFault };

const char* const kFaultVariables[] = {"WREN_FAULT_AT", "WREN_FAULT_ALLOC_AT", "WREN_FAULT_KILL_AT",
                                       "WREN_FAULT_TEAR_AT"};
inline const char* fault_variable(FaultKind kind) { return kFaultVariables[kind]; }

inline std::string fault_kind_name(FaultKind kind) {
  const char* const names[] = {"File", "Alloc", "Kill", "Tear"};
  return names[kind];
}

// The status of a run the kill mode stopped.
constexpr int kKilledStatus = 128 + SIGKILL;

// One faulty run: what it said, and the failed operation ("" when the run
// ended before its k-th operation).
struct FaultRun {
  RunResult r;
  std::string failed;
};

// Runs `program` in `cwd` with the k-th operation of `kind` failing.
inline FaultRun run_with_fault(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd, std::map<std::string, std::string> env,
                               FaultKind kind, int k, const std::string& mark) {
  env[fault_variable(kind)] = std::to_string(k);
  env["WREN_FAULT_MARK"] = mark;
  std::vector<std::string> unset;
  for (const char* v : kFaultVariables)
    if (v != std::string(fault_variable(kind))) unset.push_back(v);
  FaultRun run;
  run.r = run_program(program, args, RunOptions{cwd, env, unset, "", false});
  run.failed = file_exists(mark) ? read_file(mark) : "";
  return run;
}

// No crash and no sanitizer report, whatever failed.
inline void expect_no_crash(const RunResult& r) {
  EXPECT_TRUE(r.status >= 0 && (r.status < 128 || r.status == 255)) << "status " << r.status;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

// Calls one(k) for this shard's k until it says the fault no longer fired;
// returns the first such k.
inline int sweep_shard(int shard, const std::function<bool(int)>& one) {
  for (int k = shard + 1; k < kSweepLimit; k += kSweepShards) {
    SCOPED_TRACE("k=" + std::to_string(k));
    if (!one(k)) return k;
    if (::testing::Test::HasFatalFailure()) return k;
  }
  ADD_FAILURE() << "the fault kept firing";
  return kSweepLimit;
}

inline bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
inline bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The parameter of every sweep: which faults, which shard.
using SweepParam = std::tuple<FaultKind, int>;
inline std::string sweep_name(const ::testing::TestParamInfo<SweepParam>& info) {
  return fault_kind_name(std::get<0>(info.param)) + "Shard" + std::to_string(std::get<1>(info.param));
}
#define WREN_SWEEP_VALUES \
  ::testing::Combine(::testing::Values(kFileFault, kAllocFault), ::testing::Range(0, kSweepShards))
// The runs that end the way runs end on a board: killed, or stopped by a full disk.
#define WREN_INTERRUPT_VALUES \
  ::testing::Combine(::testing::Values(kKillFault, kTearFault), ::testing::Range(0, kSweepShards))
