// USERFIX on the sample board's user file, killed at each file operation or
// with each write torn: USER.DAT is whole at every instant, in its old form
// or its converted one, and a second run leaves what one uninterrupted run
// leaves.
#include "tests/faults/sweep.h"

#include "tests/faults/board_copy.h"

namespace {

std::map<std::string, std::string> env_for(const std::string&) { return {{"SOURCE_DATE_EPOCH", "1700000000"}}; }

const BoardProgram kUserfix{PROGRAM_USERFIX, PROGRAM_USERFIX_FAULTY, {}, env_for, "SYS"};

class UserfixInterrupted : public ::testing::TestWithParam<SweepParam> {};

TEST_P(UserfixInterrupted, TheUserFileIsWholeAndASecondRunFinishesTheJob) {
  const auto [kind, shard] = GetParam();
  static const BoardRun clean = run_on_board(copy_sample_board, kUserfix);
  ASSERT_EQ(clean.r.status, 0) << clean.r.out;
  ASSERT_NE(clean.before.at("SYS/USER.DAT"), clean.after.at("SYS/USER.DAT"));
  const auto whole = [&](const BoardFaultRun& b) {
    const std::string& users = b.files.at("SYS/USER.DAT");
    EXPECT_TRUE(users == clean.before.at("SYS/USER.DAT") || users == clean.after.at("SYS/USER.DAT"))
        << "USER.DAT is cut";
  };
  int end = sweep_interrupted(shard, copy_sample_board, kUserfix, kind, clean, whole);
  if (shard == 0) {
    EXPECT_GT(end, kind == kKillFault ? 8 : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, UserfixInterrupted, WREN_INTERRUPT_VALUES, sweep_name);

}  // namespace
