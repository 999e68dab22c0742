// MARKSEED on the sample board (its message areas' directories made, one
// of them holding an earlier run's LREAD.DAT) with each file operation
// failing in turn. MARKSEED rewrites the user file in place, so whatever
// fails, every user record is byte for byte either the one it was or the
// one the fault-free run leaves (its caller_id renewed), never a record
// half written or renewed twice. A run that does not report a failure
// (exit status 2, its message on standard output) leaves exactly what the
// fault-free run leaves: every LREAD.DAT complete and the whole user file
// renewed.
#include "tests/faults/sweep.h"

#include "formats/user_record.h"
#include "tests/faults/board_copy.h"

namespace {

const std::vector<std::string> kArgs = {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"};
const char* const kAreaDirs[] = {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"};
const std::string kOldLread = "MSGS/NETMAIL/LREAD.DAT";

std::map<std::string, std::string> env_for(const std::string& root) {
  return {{"WREN_DRIVE_C", root}, {"SOURCE_DATE_EPOCH", "1700000000"}};
}

void lay_out(const std::string& root) {
  copy_sample_board(root);
  for (const char* dir : kAreaDirs) make_dirs(root + "/" + dir);
  write_file(root + "/" + kOldLread, std::string(40, 'o'));  // longer than what the run writes
}

std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  for (size_t at = 0; at < bytes.size(); at += kUsrSize) records.push_back(bytes.substr(at, kUsrSize));
  return records;
}

const BoardRun& clean_run() {
  static const BoardRun clean = run_on_board(lay_out, PROGRAM_MARKSEED, kArgs, env_for);
  return clean;
}

class MarkseedSweep : public ::testing::TestWithParam<int> {};

TEST_P(MarkseedSweep, UserRecordsAreWholeAndEveryLreadIsCompleteOrTheFailureIsReported) {
  const int shard = GetParam();
  const BoardRun& clean = clean_run();
  ASSERT_EQ(clean.r.status, 0) << clean.r.out;
  const std::vector<std::string> before = records_of(clean.before.at("SYS/USER.DAT"));
  const std::vector<std::string> after = records_of(clean.after.at("SYS/USER.DAT"));
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) ASSERT_NE(before[i], after[i]) << "user " << i << " is renewed";
  for (const char* dir : kAreaDirs) ASSERT_TRUE(clean.after.count(std::string(dir) + "/LREAD.DAT")) << dir;

  const auto fired = [&](BoardFaultRun& b) {
    const RunResult& r = b.run.r;
    std::vector<std::string> users = records_of(b.files["SYS/USER.DAT"]);
    EXPECT_EQ(users.size(), before.size());
    for (size_t i = 0; i < users.size() && i < before.size(); ++i)
      EXPECT_TRUE(users[i] == before[i] || users[i] == after[i]) << "user " << i;
    if (r.status == 2) {
      EXPECT_TRUE(contains(r.out, "\nCouldn't ")) << "the failure is named";
      return;
    }
    // Only a failure that loses nothing may pass unreported.
    expect_as_clean(b, clean);
  };
  int end = sweep_board(shard, lay_out, PROGRAM_MARKSEED_FAULTY, kArgs, env_for, kFileFault, clean, fired);
  if (shard == 0) {
    EXPECT_GT(end, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MarkseedSweep, ::testing::Range(0, kSweepShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "FileShard" + std::to_string(info.param);
                         });

}  // namespace

namespace {

// MARKSEED killed at each file operation, or with each write torn: every
// user record is its old or its renewed self, every LREAD.DAT the old one
// or the complete new one, and a second run leaves what one uninterrupted
// run leaves.
class MarkseedInterrupted : public ::testing::TestWithParam<SweepParam> {};

TEST_P(MarkseedInterrupted, EveryFileIsWholeAndASecondRunFinishesTheJob) {
  const auto [kind, shard] = GetParam();
  const BoardRun& clean = clean_run();
  ASSERT_EQ(clean.r.status, 0) << clean.r.out;
  const BoardProgram p{PROGRAM_MARKSEED, PROGRAM_MARKSEED_FAULTY, kArgs, env_for, ""};
  const std::vector<std::string> before = records_of(clean.before.at("SYS/USER.DAT"));
  const std::vector<std::string> after = records_of(clean.after.at("SYS/USER.DAT"));
  const auto whole = [&](const BoardFaultRun& b) {
    std::vector<std::string> users = records_of(b.files.at("SYS/USER.DAT"));
    ASSERT_EQ(users.size(), before.size());
    for (size_t i = 0; i < users.size(); ++i)
      EXPECT_TRUE(users[i] == before[i] || users[i] == after[i]) << "user " << i;
    for (const char* dir : kAreaDirs) {
      const std::string lread = std::string(dir) + "/LREAD.DAT";
      auto it = b.files.find(lread);
      if (it == b.files.end()) {
        EXPECT_FALSE(clean.before.count(lread)) << lread << " is lost";
        continue;
      }
      EXPECT_TRUE((clean.before.count(lread) && it->second == clean.before.at(lread)) ||
                  it->second == clean.after.at(lread))
          << lread << " is cut";
    }
  };
  int end = sweep_interrupted(shard, lay_out, p, kind, clean, whole);
  if (shard == 0) {
    EXPECT_GT(end, kind == kKillFault ? 20 : 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, MarkseedInterrupted, WREN_INTERRUPT_VALUES, sweep_name);

}  // namespace
