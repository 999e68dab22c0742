// The night's run on a copy of the sample board, its settings from a
// settings file and its clock fixed: the whole log, what it says on
// standard output and error, and its status; a step that fails stops the
// run before the next.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/faults/board_copy.h"

namespace {

// Adjacent literals join here, so BIN_DIR has to be a macro that expands to a string literal. The
// same directory heads the PATH that run() hands to the script.
const std::string kScript = BIN_DIR "/wrenutil-nightly";

// Every line of the log of a run on the sample board up to DELVE's output.
const std::string kStart =
    "2023-11-14T22:13:20+0000 wrenutil-nightly: start: board C:\\BBS, system directory @BOARD@/SYS\n"
    "2023-11-14T22:13:20+0000 namedex: run: namedex USER.DAT\n"
    "  | User   0:                     Sysop Wren |Wren, Sysop|\n"
    "  | User   1:                    Alice Thorn |Thorn, Alice|\n"
    "  | User   2:                      Bert Moss |Moss, Bert|\n"
    "  | User   3:                      Clara Ivy |Ivy, Clara|\n"
    "  | User   4:                       Dan Reed |Reed, Dan|\n"
    "2023-11-14T22:13:20+0000 namedex: user.ndx rebuilt (status 1)\n"
    "2023-11-14T22:13:20+0000 delve: run: delve\n"
    "  | DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n"
    "  | \n"
    "  | sys files path = `C:\\SYS\\'\n"
    "  | processing area 1\n"
    "  | WRENDOOR.ZIP   Door kit for the board, version 2\n"
    "  | README.TXT     Read this first\n"
    "  | NEWS.TXT       Board news, updated weekly\n"
    "  | processing area 2\n";

// Picks up where kStart stops, just after the line for area 2, because that is where a run with a
// failing DELVE parts from a good one. It ends with wrencheck's start line, so it fits only a run
// that gets that far.
const std::string kAreas2And3 =
    "  | --- Archivers ---\n"
    "  | UNPACK.ZIP     Unpacker for most archive kinds\n"
    "  | Disk repair kit: offline, ask the sysop\n"
    "  | SCAN.ZIP       Virus scanner with current signatures\n"
    "  | processing area 3\n"
    "  | TETRA.ZIP      Falling blocks, colour or mono\n"
    "  | CHESS.ZIP        ** No Description **\n"
    "  | MAZE.ZIP       Text maze adventure\n"
    "2023-11-14T22:13:20+0000 delve: every file list done (status 0)\n"
    "2023-11-14T22:13:20+0000 wrencheck: run: wrencheck C:\\BBS\n";

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: find would match at each position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// The stamped lines of a log: what goes to standard output.
std::string stamped(const std::string& log) {
  std::string out;
  // The text must end with a newline. Without one, find gives npos for the last line, end + 1
  // wraps to 0 and the scan starts over.
  for (size_t at = 0, end; at < log.size(); at = end + 1) {
    end = log.find('\n', at);
    // Lines a step printed carry the four-character prefix "  | " and are dropped; the length end
    // - at + 1 keeps the newline of those that stay.
    if (log.compare(at, 4, "  | ") != 0) out += log.substr(at, end - at + 1);
  }
  return out;
}

// The members are public because the layout lambdas of EachFailureEndsWithItsStatus reach them
// through a Nightly pointer. Tests that loop over a table call SetUp() again for each case, so one
// case's damage to the board does not reach the next.
class Nightly : public ::testing::Test {
 public:
  // A fresh copy of the board and its settings.
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    copy_sample_board(*dir_ / "board");
    // The / binds tighter than +, so each path is joined before the text around it. The blanks and
    // the comment after the SYSTEM value must be dropped by the script, since kStart expects the
    // line to end right after SYS. The log directory is only named here, not made: the first run
    // has to create it.
    settings("[drives]\nC = " + *dir_ / "board" + "\n[board]\nWREN = C:\\BBS\n[nightly]\nSYSTEM = " + *dir_ / "board/SYS" +
             "   ; the system directory\nlog = " + *dir_ / "log" + "\n");
  }
  // Replaces the whole settings file. The mode is set explicitly so that the umask has no say in
  // it: the script refuses a settings file that others may write.
  void settings(const std::string& text) {
    write_file(*dir_ / "wrenutil.conf", text);
    ::chmod((*dir_ / "wrenutil.conf").c_str(), 0644);
  }
  RunResult run(std::map<std::string, std::string> env = {}) {
    // insert leaves keys that are already present alone, so a caller's value wins over these
    // defaults. The epoch 1700000000 is 19675 days and 80000 seconds, which in UTC is 2023-11-14
    // 22:13:20, the stamp in the expected logs.
    env.insert({{"PATH", BIN_DIR ":/usr/bin:/bin"},
                {"WREN_CONFIG", *dir_ / "wrenutil.conf"},
                {"SOURCE_DATE_EPOCH", "1700000000"},
                {"TZ", "UTC"}});
    return run_program(kScript, {}, RunOptions{dir_->path(), env,
                                               {"WREN", "WREN_DRIVE_C", "WREN_NIGHTLY_SYSTEM", "WREN_NIGHTLY_LOG"}, "",
                                               false});
  }
  std::string log() const { return read_file(*dir_ / "log/nightly.log"); }
  // The temporary directory's path is known only at run time, so the constants carry @BOARD@ and
  // it is filled in here.
  std::string board(const std::string& text) const { return replaced(text, "@BOARD@", *dir_ / "board"); }

  std::unique_ptr<TempDir> dir_;
};

TEST_F(Nightly, AllWellLogsEveryStepAndEndsWithZero) {
  const RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string want = board(kStart + kAreas2And3 +
                                 "  | parameter file C:\\BBS.PRM: ok (version 18)\n"
                                 "  | SysFile.Dat C:\\SYS\\SysFile.Dat: ok (3 areas)\n"
                                 "  | SysMsg.Dat C:\\SYS\\SysMsg.Dat: ok (3 areas)\n"
                                 "  | filesbbs.adx C:\\SYS\\filesbbs.adx: ok (3 areas)\n"
                                 "  | menus: ok (2 files)\n"
                                 "  | NAME.FDX C:\\SYS\\NAME.FDX: ok (in step with SysFile.Dat: 8 entries, 3 areas)\n"
                                 "  | NUMBER.FDX C:\\SYS\\NUMBER.FDX: ok (in step with SysFile.Dat: 3 entries, 3 areas)\n"
                                 "  | NAME.MDX C:\\SYS\\NAME.MDX: ok (in step with SysMsg.Dat: 7 entries, 3 areas)\n"
                                 "  | user.ndx C:\\SYS\\user.ndx: ok (in step with USER.DAT: 5 entries, 5 records)\n"
                                 "  | USER.DAT C:\\SYS\\USER.DAT: ok (5 records, previous form)\n"
                                 "  | LREAD.DAT: ok (0 files, 0 entries)\n"
                                 "  | file area directories: ok (3 directories)\n"
                                 "  | filesbbs.dat C:\\SYS\\filesbbs.dat: ok (3 areas walked)\n"
                                 "  | FILES.BBS: ok (3 lists in step)\n"
                                 "  | paths: ok (27 paths)\n"
                                 "  | wrencheck: 15 checks: 15 ok, 0 with faults (0 faults), 0 not checked\n"
                                 "2023-11-14T22:13:20+0000 wrencheck: the board is clean (status 0)\n"
                                 "2023-11-14T22:13:20+0000 wrenutil-nightly: all well, status 0\n");
  EXPECT_EQ(log(), want);
  EXPECT_EQ(r.out, stamped(want));
  EXPECT_EQ(r.err, "");
  // A second run appends its own lines.
  EXPECT_EQ(run().status, 0);
  // The fixed clock makes both runs stamp alike, and working on an index and file lists that
  // already exist must not change a word, so the log is the same text twice.
  EXPECT_EQ(log(), want + want);
}

TEST_F(Nightly, DelveFailingStopsTheRunBeforeWrencheck) {
  // A directory in the file's place stops the write whatever the user's rights are; permission
  // bits would not stop root.
  make_dirs(*dir_ / "board/FILES/UTILS/FILES.BBS");  // area 2's list cannot be written
  const RunResult r = run();
  EXPECT_EQ(r.status, 3);
  // What DELVE prints from the refusal on: it still does area 3 and reports the failed area at the
  // end.
  const std::string tail =
      "  | `C:\\FILES\\UTILS\\FILES.BBS' is refused\n"
      "  | delve: C:\\FILES\\UTILS\\FILES.BBS: not a regular file (Is a directory)\n"
      "  | processing area 3\n"
      "  | TETRA.ZIP      Falling blocks, colour or mono\n"
      "  | CHESS.ZIP        ** No Description **\n"
      "  | MAZE.ZIP       Text maze adventure\n"
      "  | delve: areas done: 1, 3; failed: 2\n";
  const std::string end =
      "2023-11-14T22:13:20+0000 delve: failed with status 3\n"
      "2023-11-14T22:13:20+0000 wrenutil-nightly: stopped, status 3\n";
  EXPECT_EQ(log(), board(kStart + tail + end));
  EXPECT_EQ(r.out, stamped(board(kStart)));
  // Standard error gets the last ten lines of the failed step's output, then the two stamped
  // closing lines. DELVE printed 15 lines, 8 in kStart and 7 in tail, so the excerpt opens with
  // the last three of kStart.
  EXPECT_EQ(r.err,
            "  | README.TXT     Read this first\n"
            "  | NEWS.TXT       Board news, updated weekly\n"
            "  | processing area 2\n" +
                tail + end);
}

// A log the disk no longer takes (here: past the file size limit) loses
// lines: a run whose steps all succeeded ends with 6, not 0, and a failed
// step keeps its status; standard error says so either way.
TEST_F(Nightly, ALogThatLosesLinesIsNoSuccess) {
  const struct {
    const char* what;
    bool break_namedex;
    int status;
    std::string last_line;
  } cases[] = {
      {"every step succeeds", false, 6,
       "2023-11-14T22:13:20+0000 wrenutil-nightly: every step succeeded, but @DIR@/log/nightly.log lost lines "
       "(the disk full?): status 6\n"},
      {"namedex fails", true, 2, "wrenutil-nightly: @DIR@/log/nightly.log: lines were lost (the disk full?)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Without the user file namedex ends with 2, and that status must win over the 6 for lost
    // lines.
    if (c.break_namedex) std::remove((*dir_ / "board/SYS/USER.DAT").c_str());
    // 2 MiB of earlier nights, past a limit of 1 MiB (2048 blocks of 512
    // bytes, as sh counts them): every append fails, nothing else does.
    make_dirs(*dir_ / "log");
    const std::string earlier(2 << 20, 'x');
    write_file(*dir_ / "log/nightly.log", earlier);
    // run() starts the script directly, so its environment is repeated here behind a shell that
    // sets the limit. The word after the command string becomes $0, and exec keeps both the limit
    // and the ignored signal. With XFSZ ignored, a write past the limit returns an error instead
    // of killing the writer.
    const RunResult r =
        run_program("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2048; exec \"$0\"", kScript},
                    RunOptions{dir_->path(),
                               {{"PATH", BIN_DIR ":/usr/bin:/bin"},
                                {"WREN_CONFIG", *dir_ / "wrenutil.conf"},
                                {"SOURCE_DATE_EPOCH", "1700000000"},
                                {"TZ", "UTC"}},
                               {"WREN", "WREN_DRIVE_C", "WREN_NIGHTLY_SYSTEM", "WREN_NIGHTLY_LOG"},
                               "",
                               false});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // Cuts out the last line: the search starts before the final newline, so "a\nb\n" gives "b\n".
    // With a single line rfind gives npos, npos + 1 is 0, and the whole text is compared.
    EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1), replaced(c.last_line, "@DIR@", dir_->path()));
    // The old log must be neither truncated nor extended.
    EXPECT_EQ(log(), earlier);
  }
}

// Each step's failure has its own status and stops the run there.
TEST_F(Nightly, EachFailureEndsWithItsStatus) {
  struct Case {
    const char* what;
    // Runs after SetUp() and before the script; null leaves the board as it was copied.
    std::function<void(Nightly*)> lay_out;
    int status;
    std::string last_line;  // of standard error
  };
  // Status 1 stands for a refusal over settings, log or arguments, 2 for namedex, 4 for faults
  // wrencheck found and 5 for a check it could not make. DELVE's 3 and the 6 for a log with lost
  // lines have tests of their own above.
  const Case cases[] = {
      {"no system directory setting", [](Nightly* t) { t->settings("[board]\nWREN = C:\\BBS\n"); }, 1,
       "wrenutil-nightly: no board: set [nightly] SYSTEM and [board] WREN in wrenutil.conf(5)\n"},
      {"a settings file others may write",
       [](Nightly* t) { ::chmod((*t->dir_ / "wrenutil.conf").c_str(), 0666); }, 1,
       "wrenutil-nightly: @DIR@/wrenutil.conf: missing, not a regular file, or others may write it\n"},
      {"a log that is a link",
       [](Nightly* t) {
         // The script has not run yet, so the directory for the link must be made first.
         make_dirs(*t->dir_ / "log");
         ASSERT_EQ(::symlink((*t->dir_ / "board/SYS/USER.DAT").c_str(), (*t->dir_ / "log/nightly.log").c_str()), 0);
       },
       1, "wrenutil-nightly: @DIR@/log/nightly.log: a link, not a plain file, or in a directory anyone may write\n"},
      {"a log directory anyone may write",
       [](Nightly* t) {
         // The mode is set by chmod after the directory is made, as the umask would mask a mode
         // given at creation. The sticky bit in 01777 does not make the directory acceptable.
         make_dirs(*t->dir_ / "log");
         ::chmod((*t->dir_ / "log").c_str(), 01777);
       },
       1, "wrenutil-nightly: @DIR@/log/nightly.log: a link, not a plain file, or in a directory anyone may write\n"},
      {"an argument", nullptr, 1, ""},
      {"namedex: no user file", [](Nightly* t) { std::remove((*t->dir_ / "board/SYS/USER.DAT").c_str()); }, 2,
       "2023-11-14T22:13:20+0000 wrenutil-nightly: stopped, status 2\n"},
      {"wrencheck: a missing index is a fault", [](Nightly* t) { std::remove((*t->dir_ / "board/SYS/NAME.MDX").c_str()); },
       4, "2023-11-14T22:13:20+0000 wrenutil-nightly: stopped, status 4\n"},
      {"wrencheck: no message area file, no check", [](Nightly* t) {
         // Unlike the missing NAME.MDX above, which is reported as a fault, a missing SysMsg.Dat
         // gives 5.
         std::remove((*t->dir_ / "board/SYS/SysMsg.Dat").c_str());
       }, 5, "2023-11-14T22:13:20+0000 wrenutil-nightly: stopped, status 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.lay_out) c.lay_out(this);
    RunResult r;
    // The case is picked by its text, so a change to `what` in the table must be made here too. It
    // is run without the fixture's settings, and its usage message is compared whole, which is why
    // its last_line is empty.
    if (std::string(c.what) == "an argument") {
      r = run_program(kScript, {"now"});
      EXPECT_EQ(r.err, "usage: wrenutil-nightly    (it takes no arguments)\n");
    } else {
      r = run();
      EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1), replaced(c.last_line, "@DIR@", dir_->path()));
    }
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
  }
}

}  // namespace
