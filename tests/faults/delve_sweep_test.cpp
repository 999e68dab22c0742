// DELVE on the sample board (every area) with each file operation, then each
// allocation, failing in turn. A run either ends abnormally (status 3, its
// message on standard output, the system's error text on the error stream),
// or reports the areas it could not list and goes on (status 3 too), or
// writes exactly what the fault-free run writes. No list is ever left cut
// short under status 0, and no area ever has fewer lists than before.
//
// The board's three areas start in the three states a list can be in:
// UPLOADS has FILES.BBS and an older FILES.BAK, GAMES a FILES.BAK alone,
// UTILS a FILES.BBS that is the new list already (and an older FILES.BAK).
#include "tests/faults/sweep.h"

#include "tests/faults/board_copy.h"

namespace {

const std::string kUtilsList =
    "--- Archivers ---\r\n"
    "UNPACK.ZIP     Unpacker for most archive kinds\r\n"
    "Disk repair kit: offline, ask the sysop\r\n"
    "SCAN.ZIP       Virus scanner with current signatures\r\n";

void lay_out_board(const std::string& to) {
  copy_sample_board(to);
  write_file(to + "/FILES/UPLOADS/FILES.BAK", "older uploads list\r\n");
  write_file(to + "/FILES/GAMES/FILES.BAK", "older games list\r\n");
  write_file(to + "/FILES/UTILS/FILES.BBS", kUtilsList);
  write_file(to + "/FILES/UTILS/FILES.BAK", "older utils list\r\n");
}

// What DELVE says when it skips an area and goes on.
const char* const kAreaReports[] = {"context: ", "\nFailed to open ", "No file area record at offset",
                                    " is cut short", "Unable to ", "cannot ", " is in use\n", " is refused\n"};

std::map<std::string, std::string> env_for(const std::string& root) {
  return {{"WREN_DRIVE_C", root}, {"WREN", "C:\\BBS"}};
}

const BoardRun& clean_run() {
  static const BoardRun clean = run_on_board(lay_out_board, PROGRAM_DELVE, {}, env_for);
  return clean;
}

std::string backup_of(const std::string& list) { return list.substr(0, list.size() - 3) + "BAK"; }
std::string list_of(const std::string& backup) { return backup.substr(0, backup.size() - 3) + "BBS"; }

std::string at_or_none(const std::map<std::string, std::string>& files, const std::string& path) {
  auto it = files.find(path);
  return it == files.end() ? std::string("(none)") : it->second;
}

// What every run leaves, whatever stopped it: each area's old FILES.BBS
// lives on under FILES.BBS or FILES.BAK; an area without one keeps its
// FILES.BAK until its new FILES.BBS is in place; every list there is a
// complete one.
void expect_lists_kept(const std::map<std::string, std::string>& files, const BoardRun& clean) {
  for (const auto& [path, bytes] : clean.before) {
    if (ends_with(path, "FILES.BBS")) {
      EXPECT_TRUE(at_or_none(files, path) == bytes || at_or_none(files, backup_of(path)) == bytes) << path;
    }
    const std::string list = list_of(path);
    if (ends_with(path, "FILES.BAK") && !clean.before.count(list) &&
        at_or_none(files, list) != at_or_none(clean.after, list)) {
      EXPECT_EQ(at_or_none(files, path), bytes) << path << " went before its new list came";
    }
  }
  for (const auto& [path, bytes] : files) {
    if (!ends_with(path, "FILES.BBS") && !ends_with(path, "FILES.BAK")) continue;
    const std::string list = ends_with(path, "BBS") ? path : list_of(path);
    EXPECT_TRUE(bytes == at_or_none(clean.before, path) || bytes == at_or_none(clean.before, list) ||
                bytes == at_or_none(clean.after, list))
        << path << " is no complete list";
  }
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
    expect_lists_kept(b.files, clean);
    bool reported = false;
    for (const char* m : kAreaReports) reported = reported || contains(r.out, m);
    // Every failure names its file and why on the error stream.
    if (r.status == 3) {
      EXPECT_TRUE(contains(r.err, "delve: /")) << r.err;
    }
    if (r.status == 3 && !contains(r.out, "sys files path = ")) {
      // The parameter file: find_system_path said why there is no system directory.
      EXPECT_TRUE(contains(r.out, "\nFailed to open ") || contains(r.out, "\nWrong PRM version!\n") ||
                  contains(r.out, "\nNo system path in "))
          << r.out;
    } else if (r.status == 3) {
      EXPECT_TRUE(reported) << r.out;
    } else {
      // No failure ends with status 0: such a run did exactly what the
      // fault-free one does.
      EXPECT_EQ(r.status, 0);
      EXPECT_FALSE(reported) << r.out;
      EXPECT_EQ(r.out, clean.r.out);
      EXPECT_EQ(r.err, "");
    }
    // Under status 0 every list is the old one or the whole new one.
    if (r.status == 0) {
      for (const auto& [path, bytes] : b.files) {
        if (!ends_with(path, "FILES.BBS")) continue;
        auto before = clean.before.find(path);
        bool old = before != clean.before.end() && before->second == bytes;
        EXPECT_TRUE(old || bytes == clean.after.at(path)) << path;
      }
    }
  };
  int end = sweep_board(shard, lay_out_board, PROGRAM_DELVE_FAULTY, {}, env_for, kind, clean, fired);
  // Some 85 file operations on this board (the walks read filesbbs.dat
  // in large pieces).
  if (shard == 0) {
    EXPECT_GT(end, kind == kFileFault ? 70 : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DelveSweep, WREN_SWEEP_VALUES, sweep_name);

// DELVE killed at each file operation, or with each write torn: every
// area's old list lives on, and a second run leaves what one uninterrupted
// run leaves: FILES.BAK is the list from before the first run, never one
// the interrupted run wrote. Only the older FILES.BAK of an area that had
// no FILES.BBS may still be there, when the run was stopped after its new
// list came and before that FILES.BAK went (the second run, finding
// FILES.BBS up to date, changes nothing).
class DelveInterrupted : public ::testing::TestWithParam<SweepParam> {};

TEST_P(DelveInterrupted, EveryListIsWholeAndASecondRunFinishesTheJob) {
  const auto [kind, shard] = GetParam();
  const BoardRun& clean = clean_run();
  ASSERT_EQ(clean.r.status, 0);
  const BoardProgram p{PROGRAM_DELVE, PROGRAM_DELVE_FAULTY, {}, env_for, ""};
  const auto whole = [&](const BoardFaultRun& b) { expect_lists_kept(b.files, clean); };
  const auto again = [&](const InterruptedRun& i) {
    InterruptedRun as_one = i;
    for (const auto& [path, bytes] : clean.before)
      if (ends_with(path, "FILES.BAK") && !clean.before.count(list_of(path)) && !clean.after.count(path) &&
          at_or_none(i.after, path) == bytes)
        as_one.after.erase(path);
    expect_like_one_run(as_one, clean);
  };
  int end = sweep_interrupted(shard, lay_out_board, p, kind, clean, whole, again);
  if (shard == 0) {
    EXPECT_GT(end, kind == kKillFault ? 70 : 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DelveInterrupted, WREN_INTERRUPT_VALUES, sweep_name);

}  // namespace
