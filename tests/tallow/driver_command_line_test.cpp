// TALLOW's command line, help text, parameter-file lookup and exit statuses.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/tallow/driver_fixture.h"

namespace {

// Read when the test runs, so the expected text follows the file in the source tree. The bytes are
// compared as they are, while TALLOW drops a CR before an LF: this file must keep plain LF line
// ends.
std::string help_text() { return read_file(std::string(SOURCE_DIR) + "/BRAMBLE.HLP"); }

std::string upper(std::string s) {
  for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(DriverCommandLine, NoArgumentsShowsTheHelpText) {
  TallowRun t;
  RunResult r = t.run_args({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kBanner + help_text());
  // Shows that the help text was really read: two empty texts would pass the comparison above.
  EXPECT_NE(help_text().find("-NOM"), std::string::npos);
}

// A BBS.PRM is present in each case, so the arguments alone cause the refusal. The offending
// switch is echoed in upper case, and the first unknown one is the one reported: of -V, -Q and -Z,
// -V is accepted, -Q is named and -Z is not mentioned.
TEST(DriverCommandLine, BadArgumentsShowTheHelpText) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-N", "bbs"}, "\n\aUnknown command line option (-N)\n"},
      {{"bbs", "-nox"}, "\n\aUnknown command line option (-NOX)\n"},
      {{"-"}, "\n\aUnknown command line option (-)\n"},
      {{"/x"}, "\n\aUnknown command line option (/X)\n"},
      {{"-V", "-Q", "-Z"}, "\n\aUnknown command line option (-Q)\n"},
      {{"bbs", "-V", "other"}, "\r\nToo many files specified\r\n"},
  };
  for (const Case& c : cases) {
    TallowRun t;
    RunResult r = t.run(PrmBuilder(), c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kBanner + c.message + help_text());
  }
}

// BBS.PRM exists in each case, yet no argument here leads to it. The name is put in upper case and
// .PRM is added even where it is already there, so bbs.prm is looked up as BBS.PRM.PRM. The 75
// letters are the longest name accepted, 79 characters with the extension.
TEST(DriverCommandLine, ParameterFileNotFound) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // Switches only: the name stays empty.
      {{"-V"}, "Can't find \r\n\ntallow: no parameter file named on the command line\n"},
      {{"bbs.prm"}, "Can't find BBS.PRM.PRM\r\n\ntallow: BBS.PRM.PRM: No such file or directory\n"},
      {{"board"}, "Can't find BOARD.PRM\r\n\ntallow: BOARD.PRM: No such file or directory\n"},
      {{std::string(75, 'a')}, "Can't find " + std::string(75, 'A') + ".PRM\r\n\ntallow: " + std::string(75, 'A') +
                                   ".PRM: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    TallowRun t;
    RunResult r = t.run(PrmBuilder(), c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kBanner + c.message);
  }
}

// One character above the limit: 76 and the extension would make 80. The refusal comes instead of
// the lookup, so no "Can't find" line appears.
TEST(DriverCommandLine, FileArgumentTooLongForThePathBufferIsRefused) {
  TallowRun t;
  RunResult r = t.run(PrmBuilder(), {std::string(76, 'b')});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kBanner + ("File name too long (" + std::string(76, 'B') + "): at most 75 characters\n"));
}

// The first byte is the layout version: 0x13 is 19, 0x10 is 16, and an empty file counts as 0. The
// one-byte and empty files show that the version is judged before the length, and the 901-byte
// file is longer than the 796-byte record, so its length is not what fails.
TEST(DriverCommandLine, UnknownVersionIsAMismatch) {
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {std::string(1, '\x13') + std::string(900, '\0'),
       "VERSION MISMATCH\r\nFound: 19   Required: 18\ntallow: BBS.PRM: layout version 19, not 17 or 18\n"},
      {"", "VERSION MISMATCH\r\nFound: 0   Required: 18\ntallow: BBS.PRM: layout version 0, not 17 or 18\n"},
      {std::string(1, '\x10'),
       "VERSION MISMATCH\r\nFound: 16   Required: 18\ntallow: BBS.PRM: layout version 16, not 17 or 18\n"},
  };
  for (const Case& c : cases) {
    TallowRun t;
    RunResult r = t.run_bytes(c.bytes);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kBanner + c.message);
  }
}

TEST(DriverCommandLine, ShortParameterFileFailsWithExitOne) {
  TallowRun t;
  RunResult r = t.run_bytes(PrmBuilder().bytes().substr(0, 500));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string(kBanner) + "Reading PRM file BBS.PRM, VERSION 1\n" +
                       "Can't read PRM file: shorter than its 796-byte record\n" +
                       "tallow: BBS.PRM: not a whole parameter file\n");
}

// A switch counts in either case, after - or /, before or after the file name, and with further
// letters behind the ones that decide, as in -VERBOSE.
TEST(DriverCommandLine, SwitchSpellingsActAlike) {
  PrmBuilder b;
  b.str(kPrmSystemName, "Board");
  TallowRun t;
  RunResult plain = t.run(b);
  RunResult full = t.run(b, {"-V", "bbs"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(full.status, 0);
  // Without this difference the comparisons with `full` would hold even if -V did nothing.
  EXPECT_NE(plain.out, full.out);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/v", "bbs"}, {"bbs", "-VERBOSE"}, {"BBS", "-v"}}) {
    RunResult r = t.run(b, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, full.out) << args[0];
  }
  // No system path is set, so there are no area or menu sections for -NOM and -NOS to leave out,
  // and both streams match the plain run.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-NOE", "bbs"}, {"bbs", "/nou"},
                                               {"-noMENUS", "bbs", "-NOS"}}) {
    RunResult r = t.run(b, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, plain.out) << args[0];
    EXPECT_EQ(r.err, plain.err);
  }
}

TEST(DriverCommandLine, ProgressAndStampOnlyWhenOutputIsRedirected) {
  TallowRun t;
  RunResult redirected = t.run(PrmBuilder());
  EXPECT_EQ(redirected.status, 0);
  EXPECT_EQ(redirected.err, std::string(kBanner) +
                                "Reading PRM file BBS.PRM, VERSION 1\n"
                                "\nPRM file[v18]...\n"
                                "\nSystem Section...\n"
                                "\nLanguage Section...\n"
                                "\nMatrix and Echomail Section...\n"
                                "\nLogon Section...\n"
                                "\nUser Limits Section...\n");
  EXPECT_EQ(redirected.out.substr(0, std::string(kHeader).size() + std::string(kStamp).size() + 17),
            std::string(kHeader) + kStamp + "%\nSYSTEM SECTION\n");

  // Here stdout is /dev/null, which TALLOW treats as a console, and the section lines vanish from
  // stderr. The control text itself is discarded, so nothing is asserted about it.
  RunResult console = t.run_bytes(PrmBuilder().bytes(), {"bbs"}, true);
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.err, std::string(kBanner) + "Reading PRM file BBS.PRM, VERSION 1\n");
}

TEST(DriverCommandLine, StampNamesTheLocalZone) {
  TallowRun t;
  write_file(t.dir / "BBS.PRM", PrmBuilder().bytes());
  // Built by hand because TallowRun::run_args fixes the zone to UTC. 1700000000 is 22:13:20 UTC on
  // 14 November 2023, and five hours less give 17:13:20.
  RunOptions o;
  o.cwd = t.dir.path();
  o.env = {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "EST5EDT,M3.2.0,M11.1.0"}};
  RunResult r = run_program(PROGRAM_TALLOW, {"bbs"}, o);
  ASSERT_EQ(r.status, 0);
  std::string stamp = "%\n%\t\tTue Nov 14 17:13:20 2023 EDT\n%\n";
  EXPECT_EQ(r.out.substr(std::string(kHeader).size(), stamp.size()), stamp);
}

TEST(DriverCommandLine, Version17HeaderAndLoaderMessage) {
  TallowRun t;
  RunResult r = t.run(PrmBuilder(17));
  EXPECT_EQ(r.status, 0);
  std::string header = "% Wrenboard. CTLfile v18 from PRMfile v17 prepared by Tallow, version 2.37\n%\n";
  EXPECT_EQ(r.out.substr(0, header.size()), header);
  EXPECT_NE(r.err.find("Reading PRM file BBS.PRM, VERSION 17\n\nPRM file[v17]...\n"), std::string::npos);
}

// A copy of the binary in a scratch directory, to control what lies beside it.
struct LoneBinary {
  TempDir dir;
  std::string path;
  LoneBinary() {
    char real[PATH_MAX];
    EXPECT_NE(realpath(dir.path().c_str(), real), nullptr);
    path = std::string(real) + "/tallow";
    write_file(path, read_file(PROGRAM_TALLOW));
    chmod(path.c_str(), 0755);
  }
};

TEST(DriverCommandLine, MissingHelpFileIsReported) {
  LoneBinary bin;
  RunResult r = run_program(bin.path, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + ("\n\aERROR: Can't find help file...`" + upper(bin.path.substr(0, bin.path.size() - 6)) +
                              "BRAMBLE.HLP'\n"));
}

TEST(DriverCommandLine, HelpFileFoundWhateverItsCaseAndCopiedWithoutCr) {
  LoneBinary bin;
  std::string long_line(100, 'x');
  write_file(bin.path.substr(0, bin.path.size() - 6) + "bramble.hlp", "Usage\r\n" + long_line + "\r\n\r\nend\n");
  RunResult r = run_program(bin.path, {"-?"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + ("\n\aUnknown command line option (-?)\nUsage\n" + long_line + "\n\nend\n"));
}

TEST(DriverCommandLine, HelpLineEndSplitBetweenTwoPiecesLosesItsCr) {
  // 79 characters and the CR fill one 80-character piece; the LF starts the
  // next. A CR that no LF follows is text and stays.
  LoneBinary bin;
  // All three lines put a CR at character 80. The first is followed by LF and dropped; the second
  // is followed by q and the third by the end of the file, so both stay.
  std::string line79(79, 'y');
  write_file(bin.path.substr(0, bin.path.size() - 6) + "BRAMBLE.HLP",
             line79 + "\r\n" + std::string(79, 'z') + "\rq\n" + std::string(79, 'w') + "\r");
  RunResult r = run_program(bin.path, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + (line79 + "\n" + std::string(79, 'z') + "\rq\n" + std::string(79, 'w') + "\r"));
}

}  // namespace

namespace {

const std::string kSessionEnd = "\t%\nEND SESSION SECTION\n";

// The builder leaves the system path unset, and then -NOS and -NOM make no difference: three line
// ends close the text and no section of areas or menus is announced.
TEST(DriverSections, WithoutSystemPathTheTextEndsAfterTheSessionSection) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"bbs"}, {"bbs", "-NOS"}, {"-NOM", "bbs"}}) {
    TallowRun t;
    RunResult r = t.run(PrmBuilder(), args);
    EXPECT_EQ(r.status, 0);
    // Keeps the subtraction below from wrapping round on a short output.
    ASSERT_GT(r.out.size(), kSessionEnd.size() + 3);
    EXPECT_EQ(r.out.substr(r.out.size() - kSessionEnd.size() - 3), kSessionEnd + "\n\n\n");
    EXPECT_EQ(r.err.find("definitions"), std::string::npos);
  }
}

// Setting the path to an empty string differs from not setting it: the menu section is written,
// since -NOS takes out the areas but not the menus. With -NOM as well, the text ends as it does
// without a path.
TEST(DriverSections, EmptySystemPathCountsAsSet) {
  PrmBuilder b;
  b.str(kPrmSystemPath, "");
  TallowRun t;
  RunResult r = t.run(b, {"bbs", "-NOS"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kSessionEnd + "%\n"), std::string::npos);
  EXPECT_NE(r.err.find("\nMenu definitions...\n"), std::string::npos);
  EXPECT_EQ(r.err.find("File Area"), std::string::npos);

  RunResult neither = t.run(b, {"bbs", "-NOS", "-NOM"});
  EXPECT_EQ(neither.status, 0);
  EXPECT_EQ(neither.out.substr(neither.out.size() - kSessionEnd.size() - 3), kSessionEnd + "\n\n\n");
}

// The limit leaves room for a name such as NAME.FDX: 71 and 8 make 79. A path of 72 characters is
// refused before anything reaches stdout.
TEST(DriverSections, SystemPathTooLongForTheIndexNamesIsRefused) {
  std::string fits = "C:\\" + std::string(67, 'S') + "\\";  // 71 characters
  std::string too_long = "C:\\" + std::string(68, 'S') + "\\";
  PrmBuilder b;
  b.str(kPrmSystemPath, too_long);
  TallowRun t;
  RunResult r = t.run(b);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string(kBanner) + "Reading PRM file BBS.PRM, VERSION 1\n" +
                       "PATH System too long for the index names (" + too_long + "): at most 71 characters\n");
  // Without the area sections no index name is formed.
  EXPECT_EQ(t.run(b, {"bbs", "-NOS", "-NOM"}).status, 0);
  PrmBuilder ok;
  ok.str(kPrmSystemPath, fits);
  EXPECT_EQ(t.run(ok, {"bbs", "-NOM"}).err.find("too long"), std::string::npos);
}

}  // namespace
