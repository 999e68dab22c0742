// DELVE on the sample board (every area) with each file operation, then each
// allocation, failing in turn. A run either ends abnormally (status 3, its
// message on standard output, the system's error text on the error stream),
// or reports the area it could not list and goes on, or writes exactly what
// the fault-free run writes. No list is ever left cut short under status 0,
// and every area's previous FILES.BBS survives as FILES.BBS or FILES.BAK.
#include "tests/faults/sweep.h"

#include "tests/faults/board_copy.h"

namespace {

// What DELVE says when it skips an area and goes on.
const char* const kAreaReports[] = {"context: ", "\nFailed to open ", "No file area record at offset",
                                    " is cut short"};

std::map<std::string, std::string> env_for(const std::string& root) {
  return {{"WREN_DRIVE_C", root}, {"WREN", "C:\\BBS"}};
}

const BoardRun& clean_run() {
  static const BoardRun clean = run_on_board(copy_sample_board, PROGRAM_DELVE, {}, env_for);
  return clean;
}

class DelveSweep : public ::testing::TestWithParam<SweepParam> {};

TEST_P(DelveSweep, EveryFailureIsReportedAndNoListIsLost) {
  const FaultKind kind = std::get<0>(GetParam());
  const int shard = std::get<1>(GetParam());
  const BoardRun& clean = clean_run();
  ASSERT_EQ(clean.r.status, 0);
  ASSERT_NE(clean.before, clean.after);
  const auto fired = [&](BoardFaultRun& b) {
    const RunResult& r = b.run.r;
    std::map<std::string, std::string>& files = b.files;
    // The old list of every area lives on under one of its two names.
    for (const auto& [path, bytes] : clean.before)
      if (ends_with(path, "FILES.BBS")) {
        std::string bak = path.substr(0, path.size() - 3) + "BAK";
        EXPECT_TRUE(files[path] == bytes || files[bak] == bytes) << path;
      }
    bool reported = false;
    for (const char* m : kAreaReports) reported = reported || contains(r.out, m);
    if (r.status == 3 && !contains(r.out, "sys files path = ")) {
      // The parameter file: find_system_path said why there is no system directory.
      EXPECT_TRUE(contains(r.out, "\nFailed to open ") || contains(r.out, "\nWrong PRM version!\n") ||
                  contains(r.out, "\nNo system path in "))
          << r.out;
    } else if (r.status == 3) {
      std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
      EXPECT_TRUE(last.rfind("Unable to ", 0) == 0 || last.rfind("cannot ", 0) == 0) << last;
      EXPECT_NE(r.err, "");
    } else {
      EXPECT_EQ(r.status, 0);
      if (!reported) {
        EXPECT_EQ(r.out, clean.r.out);
        EXPECT_EQ(r.err, "");
      }
    }
    // Under status 0 every list is the old one or the whole new one.
    if (r.status == 0) {
      for (const auto& [path, bytes] : files) {
        if (!ends_with(path, "FILES.BBS")) continue;
        auto before = clean.before.find(path);
        bool old = before != clean.before.end() && before->second == bytes;
        EXPECT_TRUE(old || bytes == clean.after.at(path)) << path;
      }
    }
  };
  int end = sweep_board(shard, copy_sample_board, PROGRAM_DELVE_FAULTY, {}, env_for, kind, clean, fired);
  if (shard == 0) {
    EXPECT_GT(end, kind == kFileFault ? 100 : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DelveSweep, WREN_SWEEP_VALUES, sweep_name);

std::string backup_of(const std::string& list) { return list.substr(0, list.size() - 3) + "BAK"; }
std::string list_of(const std::string& backup) { return backup.substr(0, backup.size() - 3) + "BBS"; }

std::string at_or_none(const std::map<std::string, std::string>& files, const std::string& path) {
  auto it = files.find(path);
  return it == files.end() ? std::string("(none)") : it->second;
}

// DELVE killed at each file operation, or with each write torn: every
// area's old list lives on under FILES.BBS or FILES.BAK, every list there is
// a complete one, and a second run leaves what one uninterrupted run
// leaves, but that FILES.BAK may hold the complete list the first run wrote.
class DelveInterrupted : public ::testing::TestWithParam<SweepParam> {};

TEST_P(DelveInterrupted, EveryListIsWholeAndASecondRunFinishesTheJob) {
  const auto [kind, shard] = GetParam();
  const BoardRun& clean = clean_run();
  ASSERT_EQ(clean.r.status, 0);
  const BoardProgram p{PROGRAM_DELVE, PROGRAM_DELVE_FAULTY, {}, env_for, ""};
  const auto whole = [&](const BoardFaultRun& b) {
    for (const auto& [path, bytes] : clean.before) {
      if (!ends_with(path, "FILES.BBS")) continue;
      EXPECT_TRUE(at_or_none(b.files, path) == bytes || at_or_none(b.files, backup_of(path)) == bytes) << path;
    }
    for (const auto& [path, bytes] : b.files) {
      if (!ends_with(path, "FILES.BBS") && !ends_with(path, "FILES.BAK")) continue;
      const std::string list = ends_with(path, "BBS") ? path : list_of(path);
      EXPECT_TRUE(bytes == at_or_none(clean.before, path) || bytes == at_or_none(clean.before, list) ||
                  bytes == at_or_none(clean.after, list))
          << path << " is no complete list";
    }
  };
  const auto again = [&](const InterruptedRun& i) {
    InterruptedRun as_one = i;
    for (const auto& [path, bytes] : i.after) {
      if (!ends_with(path, "FILES.BAK") || bytes != at_or_none(clean.after, list_of(path))) continue;
      // The first run's complete list: where one run leaves the list before it.
      if (clean.after.count(path))
        as_one.after[path] = clean.after.at(path);
      else
        as_one.after.erase(path);
    }
    expect_like_one_run(as_one, clean);
  };
  int end = sweep_interrupted(shard, copy_sample_board, p, kind, clean, whole, again);
  if (shard == 0) {
    EXPECT_GT(end, kind == kKillFault ? 100 : 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DelveInterrupted, WREN_INTERRUPT_VALUES, sweep_name);

}  // namespace
