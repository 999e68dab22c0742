// DELVE's command line and its way to the system directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "formats/prm.h"
#include "tests/delve/delve_board.h"
#include "testkit/prm_builder.h"

namespace {

// Runs DELVE against a board laid out on disk and compares its exit status, standard output and
// error stream with the exact expected text. Each test first sets up a DelveBoard and the files it
// needs, then starts the program, which finds the parameter file through the environment variable
// WREN and takes the system directory from it. The tests follow that path: arguments first, then
// WREN and the parameter file, and last a console that cannot be written to.
const char* const kBanner = "DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n\n";

TEST(DelveCommandLine, QuestionMarkFirstGivesUsageAlone) {
  DelveBoard board;
  for (const char* arg : {"?", "?help"}) {
    // No board is written and WREN is removed, so usage has to come before the environment is
    // looked at. "?help" shows that the first character is enough.
    RunResult r = board.run({arg, "3"}, {}, {"WREN"});
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_EQ(r.out, kDelveUsage) << arg;
    EXPECT_EQ(r.err, "");
  }
}

TEST(DelveCommandLine, QuestionMarkLaterIsAnAreaNumber) {
  DelveBoard board;
  board.write();
  // Past the first place "?" is read as a number; it has no digits, so it gives 0.
  RunResult r = board.run({"3", "?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 3\nprocessing area 0\n");
}

TEST(DelveCommandLine, NumbersAreReadAsCDoes) {
  DelveBoard board;
  board.write();
  // Reading stops at the first character that is no digit: "12abc" gives 12 and "x" gives 0. -2
  // comes out as unsigned 32 bits, 4294967294; 99999999999 stops at 2147483647 instead of
  // wrapping; 65536 is not cut to 16 bits.
  RunResult r = board.run({"12abc", "+4", "x", "-2", "99999999999", "65536"});
  EXPECT_EQ(r.status, 0);
  // -2 is a switch that is not known, and an area number as well.
  EXPECT_EQ(r.out, std::string(kDelveHead) +
                       "\nDon't recognize -2\n"
                       "processing area 12\nprocessing area 4\nprocessing area 0\n"
                       "processing area 4294967294\nprocessing area 2147483647\n"
                       "processing area 65536\n");
}

TEST(DelveCommandLine, UnknownSwitchesAreReportedAndTheRunGoesOn) {
  DelveBoard board;
  board.write();
  RunResult r = board.run({"/X", "-", "7"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) +
                       "\nDon't recognize /X\n\nDon't recognize -\n"
                       "processing area 0\nprocessing area 0\nprocessing area 7\n");
}

// Runs whose parameter file gives no system directory end with status 3,
// saying why on the error stream ("@" stands for drive C:'s host path).
TEST(DelveSystemPath, NoSystemDirectoryEndsWithStatus3) {
  struct Case {
    const char* name;
    std::string wren;      // "" = unset
    std::string prm;       // bytes of C:\BOARD\BAD.PRM
    // Follows the banner on standard output and names DOS paths, while err names host paths.
    std::string message;
    std::string err;
  };
  std::string too_long = "C:\\" + std::string(77, 'A');  // 80 characters
  const std::string bad = "delve: @/BOARD/BAD.PRM: ";
  // The version 17 file does hold a system path, so only its version can be the reason for
  // refusing it.
  std::vector<Case> cases = {
      {"unset", "", "", "\nSET WREN= doesn't exist in your environment!\n", "delve: WREN: not set\n"},
      {"missing", "C:\\BOARD\\NONE", "", "\nFailed to open C:\\BOARD\\NONE.PRM!\n",
       "delve: @/BOARD/NONE.PRM: No such file or directory\n"},
      {"version 17", "C:\\BOARD\\BAD", PrmBuilder(17).str(kPrmSystemPath, "C:\\SYS\\").bytes(),
       "\nWrong PRM version!\n", bad + "layout version 17, not 18\n"},
      {"empty file", "C:\\BOARD\\BAD", "", "\nWrong PRM version!\n", bad + "the file is empty\n"},
      {"cut short", "C:\\BOARD\\BAD", PrmBuilder(18).bytes().substr(0, 600),
       "\nC:\\BOARD\\BAD.PRM is cut short!\n", bad + "600 bytes, where the fixed record of version 18 takes 796\n"},
      {"no system path", "C:\\BOARD\\BAD", PrmBuilder(18).bytes(),
       "\nNo system path in C:\\BOARD\\BAD.PRM!\n", bad + "PATH System is not set\n"},
      {"offset past the end", "C:\\BOARD\\BAD", PrmBuilder(18).str_raw(kPrmSystemPath, 900).bytes(),
       "\nNo system path in C:\\BOARD\\BAD.PRM!\n",
       bad + "PATH System (at offset 900 of the strings) lies past the end of the file\n"},
      {"too long", too_long, "", "\nSET WREN= is longer than 79 characters!\n", "delve: WREN: 80 characters long\n"},
  };
  for (const Case& c : cases) {
    DelveBoard board;
    board.write();
    // Only the cases that point at BAD get the file; an empty prm still makes an empty file, which
    // is not the same as a missing one.
    if (c.wren == "C:\\BOARD\\BAD") write_file(board.host("BOARD/BAD.PRM"), c.prm);
    RunResult r = c.wren.empty() ? board.run({}, {}, {"WREN"}) : board.run({}, {{"WREN", c.wren}});
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(r.out, kBanner + c.message) << c.name;
    std::string err = c.err;
    // Two characters go, "@/", because host("") brings its own closing slash.
    if (size_t at = err.find('@'); at != std::string::npos) err.replace(at, 2, board.host(""));
    EXPECT_EQ(r.err, err) << c.name;
  }
}

TEST(DelveSystemPath, PrmExtensionIsAddedOnlyToNamesWithoutADot) {
  struct Case {
    const char* wren;
    const char* file;  // host path under drive C:
  };
  // A dot anywhere counts, even in a directory: C:\BOARD.V2\MAIN is opened without .PRM.
  const Case cases[] = {
      {"C:\\BOARD\\MAIN", "BOARD/MAIN.PRM"},
      {"C:\\BOARD.V2\\MAIN", "BOARD.V2/MAIN"},
      {"C:\\BOARD\\OTHER.CFG", "BOARD/OTHER.CFG"},
      {"c:\\other\\mixed", "Other/Mixed.Prm"},  // names match without regard to case
  };
  for (const Case& c : cases) {
    DelveBoard board;
    board.write();
    // A decoy beside the name without extension shows which one was read.
    write_file(board.host("BOARD.V2/MAIN.PRM"), prm_with_system_path("C:\\WRONG\\"));
    write_file(board.host(c.file), prm_with_system_path("C:\\SYS\\"));
    // Area 5 is not on the board, so a run that gets as far as the areas prints its number alone
    // and ends with 0.
    RunResult r = board.run({"5"}, {{"WREN", c.wren}});
    EXPECT_EQ(r.status, 0) << c.wren;
    EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 5\n") << c.wren;
  }
}

TEST(DelveSystemPath, SeventyNineCharactersFitTheName) {
  DelveBoard board;
  board.write();
  std::string dir = std::string(70, 'D');
  // 3 + 70 + 6 characters. The limit is on the value of WREN: with .PRM added the name has 83 and
  // is still opened.
  std::string wren = "C:\\" + dir + "\\MAINX";  // 79 characters
  ASSERT_EQ(wren.size(), 79u);
  write_file(board.host(dir + "/MAINX.PRM"), prm_with_system_path("C:\\SYS\\"));
  RunResult r = board.run({"5"}, {{"WREN", wren}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 5\n");
}

TEST(DelveSystemPath, SystemPathIsCutAt79Characters) {
  DelveBoard board;
  std::string path = "C:\\" + std::string(90, 'S');
  write_file(board.host("BOARD/MAIN.PRM"), prm_with_system_path(path));
  RunResult r = board.run({"5"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, std::string(kBanner) + "sys files path = `" + path.substr(0, 79) +
                       "'\nprocessing area 5\n" + kNumberIndexOpenFailed);
}

// The console is not the work: with standard output full, closed or a
// pipe no one reads, every list is still written, and the lost console
// fails the run.
TEST(DelveConsole, ALostConsoleFailsTheRunButNotTheWork) {
  // The order in the FIFO case matters: opening it for both reading and writing does not block,
  // and lets descriptor 4 open for writing; only then is the reader closed.
  const char* const redirections[] = {
      ">/dev/full",
      ">&-",
      // A FIFO whose only reader is gone before DELVE starts: a broken pipe.
      "3<>fifo 4>fifo 3<&- >&4 4>&-",
  };
  for (const char* to : redirections) {
    DelveBoard board;
    board.area(1, "C:\\FILES\\UP\\");
    board.one_file(1, "ONE.ZIP", "first");
    board.write();
    make_dirs(board.host("FILES/UP"));
    ASSERT_EQ(::mkfifo(board.host("fifo").c_str(), 0600), 0);
    // With exec the shell becomes DELVE, so the status is DELVE's own.
    RunResult r = board.run_program_as("/bin/sh", {"-c", std::string("exec \"") + PROGRAM_DELVE + "\" 1 " + to});
    // For the FIFO this also shows that the broken pipe does not kill the run by a signal.
    EXPECT_EQ(r.status, 3) << to;
    EXPECT_EQ(r.err, "delve: standard output: not all of it could be written\ndelve: areas done: 1; failed: none\n")
        << to;
    EXPECT_EQ(read_file(board.host("FILES/UP/FILES.BBS")), "ONE.ZIP        first\r\n") << to;
  }
}

}  // namespace
