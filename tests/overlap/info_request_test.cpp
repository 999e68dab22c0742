// --help and --version: the usage or the version on standard output, exit
// 0, nothing on the board read or written, wherever the argument stands.
// The usage is the text a bad command line gets (TALLOW: its help text,
// there on standard error after the banner).
#include <gtest/gtest.h>

#include "common/version.h"
#include "tests/overlap/board_state.h"

namespace {

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> run_args;  // what a run on the sample board takes
  const char* cwd;                    // below the board's root
  std::vector<std::string> bad_args;  // what gets the usage
};

TEST(InfoRequests, HelpAndVersionTouchNothing) {
  const Program programs[] = {
      {"tallow", PROGRAM_TALLOW, {"BBS"}, "", {}},
      {"markseed", PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"}, "", {}},
      {"userfix", PROGRAM_USERFIX, {}, "SYS", {"-h"}},
  };
  for (const Program& p : programs) {
    TempDir d;
    copy_sample_board(d.path());
    for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(d / dir);
    age_files(d.path());
    const RunOptions o{d / p.cwd, {{"WREN_DRIVE_C", d.path()}, {"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false};
    const RunResult bad = run_program(p.path, p.bad_args, o);
    ASSERT_EQ(bad.status, 1) << p.name;
    const std::string banner = std::string("Wrenboard. TALLOW, Version ") + kWrenVersion + ".\r\n\n";
    const std::string usage = p.name == std::string("tallow") ? bad.err.substr(banner.size()) : bad.out;
    ASSERT_NE(usage, "");
    const std::string version = std::string(p.name) + " (wrenutil) " + kWrenVersion + "\n";
    struct Line {
      std::vector<std::string> args;
      std::string out;
    };
    std::vector<std::string> help_last = p.run_args, version_first = {"--version"};
    help_last.push_back("--help");
    version_first.insert(version_first.end(), p.run_args.begin(), p.run_args.end());
    const Line lines[] = {
        {{"--help"}, usage},
        {{"--version"}, version},
        {help_last, usage},
        {version_first, version},
        {{"--version", "--help"}, version},
    };
    const auto before = board_state(d.path());
    for (const Line& l : lines) {
      SCOPED_TRACE(std::string(p.name) + " " + l.args[0] + " (" + std::to_string(l.args.size()) + " arguments)");
      RunResult r = run_program(p.path, l.args, o);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, l.out);
      EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(board_state(d.path()) == before) << p.name << ": the board changed";
  }
}

}  // namespace
