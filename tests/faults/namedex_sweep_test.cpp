// NAMEDEX on 300 users with each file operation, then each allocation, failing
// in turn: the run reports the failure (the library's status line, or its
// own line about the user file or the index file, and a line on standard
// error naming the file and why), never passes an incomplete index off as
// complete, and leaves the earlier index whole.
#include "tests/faults/sweep.h"

#include "tests/faults/board_copy.h"
#include "tests/support/user_builder.h"

namespace {

const std::string kOldIndex = "the index of an earlier run";

std::string users() {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("User" + std::to_string(i) + " Name" + std::to_string(i * 7));
  return user_file_bytes(names);
}

struct Clean {
  RunResult r;
  std::string index;
};

const Clean& clean_run() {
  static const Clean clean = [] {
    TempDir d;
    write_file(d / "user.dat", users());
    Clean c;
    c.r = run_program(PROGRAM_NAMEDEX, {}, RunOptions{d.path(), {}, {}, "", false});
    c.index = read_file(d / "user.ndx");
    return c;
  }();
  return clean;
}

// Whether `err` holds one line or more, each "namedex: FILE: ...REASON..."
// for the user file or the index: every failure names its file and why.
bool each_line_names_a_file(const std::string& err, const std::string& reason) {
  if (err.empty() || err.back() != '\n') return false;
  for (size_t at = 0; at < err.size();) {
    const size_t end = err.find('\n', at);
    const std::string line = err.substr(at, end - at);
    bool named = false;
    for (const char* file : {"user.dat", "user.ndx", "user.ndx.tmp"})
      named = named || line.rfind("namedex: " + std::string(file) + ": ", 0) == 0;
    if (!named || line.find(reason) == std::string::npos) return false;
    at = end + 1;
  }
  return true;
}

class NamedexSweep : public ::testing::TestWithParam<SweepParam> {};

TEST_P(NamedexSweep, EveryFailureIsReported) {
  const FaultKind kind = std::get<0>(GetParam());
  const int shard = std::get<1>(GetParam());
  const Clean& clean = clean_run();
  ASSERT_EQ(clean.r.status, 1);
  const std::string user_bytes = users();
  int end = sweep_shard(shard, [&](int k) {
    TempDir d;
    write_file(d / "user.dat", user_bytes);
    write_file(d / "user.ndx", kOldIndex);
    FaultRun run = run_with_fault(PROGRAM_NAMEDEX_FAULTY, {}, d.path(), {}, kind, k, d / "fault.fired");
    const RunResult& r = run.r;
    const std::string index = read_file(d / "user.ndx");
    expect_no_crash(r);
    if (r.status == 1) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(each_line_names_a_file(r.err, kind == kFileFault ? "Input/output error" : "Cannot allocate memory"))
          << r.err;
    }
    if (run.failed.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, clean.r.out);
      EXPECT_EQ(index, clean.index);
      return false;
    }
    SCOPED_TRACE("failed " + run.failed);
    // A temporary file stays only when its removal was what failed.
    if (run.failed != "delete") {
      EXPECT_FALSE(file_exists(d / "user.ndx.tmp"));
    }
    const bool status_line = contains(r.out, "context: ");
    switch (r.status) {
      case 1:  // only a complete index
        EXPECT_EQ(r.out, clean.r.out);
        EXPECT_EQ(index, clean.index);
        break;
      case 2:  // the user file
        EXPECT_TRUE(ends_with(r.out, "Cannot open user file user.dat\n") ||
                    ends_with(r.out, "Error reading user file user.dat\n"))
            << r.out;
        EXPECT_EQ(index, kOldIndex);
        break;
      case 255:  // the index failed: start, create, insert, close, shut down or move into place
        EXPECT_TRUE(status_line || ends_with(r.out, "Cannot create index file user.ndx\n") ||
                    ends_with(r.out, "Cannot write index file user.ndx\n"))
            << r.out;
        // Past the rename only the directory's sync can fail: the new index
        // is in place, and the run still says that it may not last.
        EXPECT_EQ(index, run.failed == "syncdir" ? clean.index : kOldIndex);
        break;
      default:
        ADD_FAILURE() << "status " << r.status << "\n" << r.out;
    }
    return true;
  });
  // The user file is read 128 records at a time by two threads: its four
  // reads, then the index's operations, its close and its move into place.
  if (shard == 0) {
    EXPECT_GT(end, kind == kFileFault ? 20 : 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, NamedexSweep, WREN_SWEEP_VALUES, sweep_name);

// One of the run's last operations closes the index; a close can be the
// first to report that written blocks did not reach the disk. After it only
// the new index's move into place remains.
TEST(NamedexFaults, FailedCloseOfTheIndexIsReported) {
  const std::string user_bytes = users();
  auto run_at = [&](int k) {
    TempDir d;
    write_file(d / "user.dat", user_bytes);
    return run_with_fault(PROGRAM_NAMEDEX_FAULTY, {}, d.path(), {}, kFileFault, k, d / "fault.fired");
  };
  int lo = 1, hi = 2;  // the fault fires at lo, not at hi
  while (!run_at(hi).failed.empty()) lo = hi, hi *= 2;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    (run_at(mid).failed.empty() ? hi : lo) = mid;
  }
  int k = lo;
  FaultRun last = run_at(k);
  while (k > lo - 8 && !contains(last.r.out, "context: physically closing file, function: cbclose\n"))
    last = run_at(--k);
  EXPECT_EQ(last.failed, "close");
  EXPECT_EQ(last.r.status, 255);
  EXPECT_TRUE(contains(last.r.out, "context: physically closing file, function: cbclose\n")) << last.r.out;
}

}  // namespace

namespace {

void lay_out_users(const std::string& root) {
  write_file(root + "/user.dat", users());
  write_file(root + "/user.ndx", kOldIndex);
}

std::map<std::string, std::string> no_env(const std::string&) { return {}; }

// NAMEDEX killed at each file operation, or with each write torn: user.ndx
// is the earlier index or the complete new one, never a cut or empty tree,
// and a second run leaves what one uninterrupted run leaves.
class NamedexInterrupted : public ::testing::TestWithParam<SweepParam> {};

TEST_P(NamedexInterrupted, TheIndexIsWholeAndASecondRunFinishesTheJob) {
  const auto [kind, shard] = GetParam();
  const BoardProgram p{PROGRAM_NAMEDEX, PROGRAM_NAMEDEX_FAULTY, {}, no_env, ""};
  static const BoardRun clean = run_on_board(lay_out_users, p);
  ASSERT_EQ(clean.r.status, 1);
  const auto whole = [&](const BoardFaultRun& b) {
    EXPECT_EQ(b.files.at("user.dat"), clean.before.at("user.dat"));
    const std::string& index = b.files.at("user.ndx");
    EXPECT_TRUE(index == kOldIndex || index == clean.after.at("user.ndx")) << "user.ndx is cut";
  };
  int end = sweep_interrupted(shard, lay_out_users, p, kind, clean, whole);
  // The index is written by positioned writes, each of which may be torn.
  if (shard == 0) {
    EXPECT_GT(end, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, NamedexInterrupted, WREN_INTERRUPT_VALUES, sweep_name);

}  // namespace
