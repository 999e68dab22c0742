// The installed tree: `cmake --install` of this build into a scratch prefix
// lays out the programs, the help file, the gzip'd manual pages, the
// package documents, the sample board and the night's run with its units,
// and every program runs from there.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/prm.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"
#include "testkit/tools.h"
#include "testkit/user_builder.h"

namespace {

// Every program the build installs, as the build lists them.
const std::vector<std::string> kPrograms = split_words(PROGRAM_NAMES);

// Installs the build under a fresh prefix.
class Installed : public ::testing::Test {
 protected:
  // gtest calls this before each test, so every test has its own installation. A failed ASSERT
  // here keeps the test body from running against a half-made tree.
  void SetUp() override {
    RunResult r = run_program(CMAKE_COMMAND_PATH, {"--install", BUILD_DIR, "--prefix", prefix_.path()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  std::string bin(const std::string& program) const { return prefix_ / (INSTALL_BINDIR "/" + program); }
  std::string at(const std::string& relative) const { return prefix_ / relative; }

  TempDir prefix_;
};

// Asks for a regular file because directories carry the execute bit as well. Only the owner's bit
// is looked at.
bool is_executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

TEST_F(Installed, ProgramsInBinHelpInShareManualPagesInMan1) {
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(kPrograms.empty());
  for (const std::string& p : kPrograms) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(is_executable(bin(p)));
    std::string page = at(INSTALL_MANDIR "/man1/" + p + ".1.gz");
    EXPECT_FALSE(file_exists(at(INSTALL_MANDIR "/man1/" + p + ".1")));
    // Compares the unpacked text with the built page, since the compressed bytes can vary with
    // gzip's settings. The plain page must not be installed next to it.
    RunResult unpacked = run_program(GZIP_COMMAND, {"-dc", page});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out, read_file(PAGES_DIR "/" + p + ".1"));
  }
  EXPECT_EQ(read_file(at(INSTALL_DATADIR "/doc/wrenutil/copyright")), read_file(BUILD_DIR "/packaging/copyright"));
  EXPECT_TRUE(file_exists(at(INSTALL_DATADIR "/doc/wrenutil/changelog.Debian.gz")));
  EXPECT_TRUE(file_exists(at(INSTALL_DATADIR "/wrenutil/BRAMBLE.HLP")));
  EXPECT_EQ(read_file(at(INSTALL_DATADIR "/wrenutil/BRAMBLE.HLP")), read_file(SOURCE_DIR "/BRAMBLE.HLP"));
  // TALLOW looks beside its binary before it looks in share, so a copy in bin would hide the
  // installed one.
  EXPECT_FALSE(file_exists(at(INSTALL_BINDIR "/BRAMBLE.HLP")));
  // The night's run and its units, the README and the sample board.
  EXPECT_TRUE(is_executable(at(INSTALL_SBINDIR "/wrenutil-nightly")));
  for (const char* f : {"lib/systemd/system/wrenutil-nightly.service", "lib/systemd/system/wrenutil-nightly.timer",
                        INSTALL_MANDIR "/man8/wrenutil-nightly.8.gz", INSTALL_DATADIR "/doc/wrenutil/README.md",
                        INSTALL_DATADIR "/doc/wrenutil/examples/walkthrough.sh",
                        INSTALL_DATADIR "/doc/wrenutil/examples/board/BBS.PRM"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(file_exists(at(f)));
  }
}

// One run of an installed program in the board directory; the runs share
// it, in order.
struct Step {
  // Shown by SCOPED_TRACE when a step fails, to tell which run it was.
  const char* what;
  std::string program;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;  // compared only when `check_err`
  // Off by default, so an empty `err` in a step does not claim that standard error is empty.
  bool check_err = false;
  bool out_is_prefix = false;  // `out` is how standard output begins
};

// The comparison comes before the subtraction because size_t would wrap for a text longer than the
// width. "Ada Quill" has 9 characters and gets 27 blanks at width 36; a longer text is returned
// uncut.
std::string padded(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

TEST_F(Installed, EveryProgramRunsFromTheInstalledTree) {
  TempDir board;
  // The expected texts below follow from these two users: their names, their record numbers 0 and
  // 1, and the 2 entries of the index.
  write_file(board / "USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill", "Bob Stone"}));
  // Only the system name is set. The missing system path is what makes wrencheck end with status 2
  // further down.
  write_file(board / "BBS.PRM", PrmBuilder(18).str(kPrmSystemName, "Installed").bytes());
  // Sixteen bytes, too few for a control record, so cbtcheck reports the file as not checked and
  // ends with 2.
  write_file(board / "junk.ndx", "this is no index");

  const std::string banner = "Wrenboard. TALLOW, Version 2.37.\r\n\n";
  const std::string help = read_file(SOURCE_DIR "/BRAMBLE.HLP");
  // The order matters: namedex writes the user.ndx that the next two cbtcheck steps read, and the
  // second of them also compares it with USER.DAT. Status 1 is what namedex is expected to end
  // with here, not a failure.
  const Step steps[] = {
      {"tallow: help from share/", "tallow", {}, 1, "", banner + help, true},
      {"tallow: control text", "tallow", {"BBS"}, 0,
       "% Wrenboard. CTLfile v18 from PRMfile v18 prepared by Tallow, version 2.37\n%\n", "", false, true},
      {"userfix", "userfix", {}, 0,
       "\nUser: " + padded("Ada Quill", 36) + "\nUser: " + padded("Bob Stone", 36) + "\nDone!\n", ""},
      {"namedex", "namedex", {"USER.DAT"}, 1,
       "User   0:                      Ada Quill |Quill, Ada|\n"
       "User   1:                      Bob Stone |Stone, Bob|\n", ""},
      {"cbtcheck: the index namedex wrote", "cbtcheck", {"user.ndx"}, 0,
       "user.ndx: sound\n"
       "  block size       512\n"
       "  entries          2\n"
       "  depth            1\n"
       "  blocks           1\n"
       "  leaves           1\n"
       "  leaf fill        10.2%\n"
       "  released blocks  0\n"
       "  key fold         upper case\n", ""},
      {"cbtcheck: the index in step with the user file", "cbtcheck", {"--data", "USER.DAT", "user.ndx"}, 0,
       "user.ndx: sound\n", "", false, true},
      {"wrendump: the user file", "wrendump", {"USER.DAT"}, 0,
       "{\"file\":\"USER.DAT\",\"type\":\"_usr\",\"offset\":0,\"record\":0,\"form\":\"current\",\"name\":\"Ada Quill\"",
       "", false, true},
      {"wrencheck: a board with no system path", "wrencheck", {"BBS"}, 2,
       "parameter file BBS.PRM: ok (version 18)\nSysFile.Dat: not checked: PATH System is not set\n", "", false,
       true},
      {"cbtcheck: no index", "cbtcheck", {"junk.ndx"}, 2,
       "junk.ndx: not checked: block 0: file shorter than a control record\n", ""},
      {"markseed: usage", "markseed", {}, 1, "\n\nMARKSEED.EXE creates the Wren 1.20 LREAD.DAT files", "", false,
       true},
      {"delve: usage", "delve", {"?"}, 0, "\n\n DELVE v0.3\n\n\tCreates FILES.BBS", "", false, true},
  };
  RunOptions options;
  // The steps name their files without a directory, so each program has to start in the board
  // directory.
  options.cwd = board.path();
  // A fixed time and zone keep the output from depending on when and where the test runs, for
  // programs that heed these variables.
  options.env = {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "UTC"}};
  // The checks in the loop are EXPECTs, so later steps still run after a failure. If namedex
  // fails, expect the cbtcheck steps that need its index to fail with it.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    RunResult r = run_program(bin(s.program), s.args, options);
    EXPECT_EQ(r.status, s.status) << r.out << r.err;
    if (s.out_is_prefix) {
      // substr stops at the end of a shorter output, so a program that prints too little fails the
      // comparison instead of throwing.
      EXPECT_EQ(r.out.substr(0, s.out.size()), s.out);
    } else {
      EXPECT_EQ(r.out, s.out);
    }
    // Only the first step turns this on, where the banner and the whole help text must arrive on
    // standard error.
    if (s.check_err) {
      EXPECT_EQ(r.err, s.err);
    }
  }
}

}  // namespace
