// A run with no drive mappings in its environment, as from a timer, finds
// them in the settings file; a bad line stops it before it reads the board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/faults/board_copy.h"

namespace {

TEST(ConfigRun, DrivesFromTheSettingsFileAsFromTheEnvironment) {
  TempDir d;
  copy_sample_board(d / "board");
  const std::string conf = d / "wrenutil.conf";
  write_file(conf, "[drives]\nC = " + d / "board" + "\n[board]\nWREN = C:\\BBS\n");
  ::chmod(conf.c_str(), 0644);
  const std::map<std::string, std::string> fixed = {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "UTC"}};
  std::map<std::string, std::string> by_env = fixed, by_file = fixed;
  by_env["WREN_DRIVE_C"] = d / "board";
  by_file["WREN_CONFIG"] = conf;
  const RunResult want = run_program(PROGRAM_TALLOW, {"BBS"}, RunOptions{d / "board", by_env, {}, "", false});
  const RunResult got =
      run_program(PROGRAM_TALLOW, {"BBS"}, RunOptions{d / "board", by_file, {"WREN_DRIVE_C"}, "", false});
  ASSERT_EQ(want.status, 0) << want.err;
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, want.out);
  // DELVE takes WREN from it too.
  const RunResult delve = run_program(PROGRAM_DELVE, {}, RunOptions{d / "board", by_file, {"WREN_DRIVE_C", "WREN"}, "", false});
  EXPECT_EQ(delve.status, 0) << delve.out << delve.err;

  write_file(conf, "[drives]\nC = " + d / "board" + "\nCD = /srv/cd\n");
  const auto before = board_files(d / "board");
  const RunResult bad = run_program(PROGRAM_DELVE, {}, RunOptions{d / "board", by_file, {"WREN_DRIVE_C", "WREN"}, "", false});
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "delve: " + conf + ":3: 'CD' is no setting of [drives]\n");
  expect_same_files(board_files(d / "board"), before);
}

}  // namespace
