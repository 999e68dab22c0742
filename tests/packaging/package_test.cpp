// The Debian package cpack makes of this build: its version carries the
// Debian revision, its description is a short synopsis and wrapped lines,
// it holds every program with its gzip'd manual page, the copyright file,
// the changelog, the sample board and the night's run, and lintian finds no
// error, no warning and no missing hardening in it.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/tools.h"

namespace {

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult r = run_program(CPACK_COMMAND_PATH, {"--config", BUILD_DIR "/CPackConfig.cmake", "-B", out_.path()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    DIR* d = opendir(out_.path().c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) debs_.push_back(out_ / name);
    }
    closedir(d);
    ASSERT_EQ(debs_.size(), 1u);
  }
  const std::string& deb() const { return debs_[0]; }
  // One field of the control file, with its line end.
  std::string field(const std::string& name) const {
    return run_program(DPKG_DEB_COMMAND, {"-f", deb(), name}).out;
  }

  TempDir out_;
  std::vector<std::string> debs_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(Package, VersionWithDebianRevisionAndFileName) {
  ASSERT_EQ(missing_tool(DPKG_DEB_COMMAND, "dpkg-deb"), "");
  EXPECT_EQ(field("Version"), PACKAGE_VERSION "\n");
  EXPECT_EQ(field("Package"), "wrenutil\n");
  EXPECT_NE(deb().find("/wrenutil_" PACKAGE_VERSION "_"), std::string::npos);
}

TEST_F(Package, ShortSynopsisAndWrappedDescription) {
  ASSERT_EQ(missing_tool(DPKG_DEB_COMMAND, "dpkg-deb"), "");
  std::vector<std::string> lines = lines_of(field("Description"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_LE(lines[0].size(), 80u) << lines[0];
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i][0], ' ');
    EXPECT_LE(lines[i].size(), 80u);
    EXPECT_EQ(lines[i].find("&apos;"), std::string::npos) << "an escape where the text has an apostrophe";
  }
  EXPECT_NE(field("Description").find("the board's whole configuration"), std::string::npos);
}

TEST_F(Package, ProgramsManualPagesCopyrightAndChangelog) {
  ASSERT_EQ(missing_tool(DPKG_DEB_COMMAND, "dpkg-deb"), "");
  RunResult listing = run_program(DPKG_DEB_COMMAND, {"-c", deb()});
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> paths;
  for (const std::string& line : lines_of(listing.out)) paths.push_back(line.substr(line.rfind(' ') + 1));
  std::vector<std::string> expected = {"./usr/share/doc/wrenutil/copyright",
                                       "./usr/share/doc/wrenutil/changelog.Debian.gz",
                                       "./usr/share/wrenutil/BRAMBLE.HLP"};
  for (const std::string& p : split_words(PROGRAM_NAMES)) {
    expected.push_back("./usr/bin/" + p);
    expected.push_back("./usr/share/man/man1/" + p + ".1.gz");
  }
  for (const std::string& e : expected) {
    SCOPED_TRACE(e);
    EXPECT_NE(std::find(paths.begin(), paths.end(), e), paths.end());
  }
}

// Unpacked into a scratch root as dpkg lays it out: every page, the sample
// board and the walk-through beside the README, the night's script and its
// units; and no maintainer script, so nothing enables the timer.
TEST_F(Package, UnpackedTreeHoldsPagesExamplesNightlyScriptAndUnits) {
  ASSERT_EQ(missing_tool(DPKG_DEB_COMMAND, "dpkg-deb"), "");
  TempDir root;
  RunResult x = run_program(DPKG_DEB_COMMAND, {"-x", deb(), root.path()});
  ASSERT_EQ(x.status, 0) << x.err;
  std::vector<std::string> expected = {"usr/sbin/wrenutil-nightly",
                                       "usr/lib/systemd/system/wrenutil-nightly.service",
                                       "usr/lib/systemd/system/wrenutil-nightly.timer",
                                       "usr/share/man/man5/wrenutil.conf.5.gz",
                                       "usr/share/man/man7/wrenutil.7.gz",
                                       "usr/share/man/man8/wrenutil-nightly.8.gz",
                                       "usr/share/doc/wrenutil/README.md",
                                       "usr/share/doc/wrenutil/examples/walkthrough.sh"};
  for (const char* f : {"BBS.PRM", "OLD.PRM", "SYS/USER.DAT", "SYS/NUMBER.FDX", "FILES/UPLOADS/FILES.BBS"})
    expected.push_back(std::string("usr/share/doc/wrenutil/examples/board/") + f);
  for (const std::string& p : split_words(PROGRAM_NAMES)) expected.push_back("usr/share/man/man1/" + p + ".1.gz");
  for (const std::string& e : expected) {
    SCOPED_TRACE(e);
    EXPECT_TRUE(file_exists(root / e));
  }
  EXPECT_EQ(read_file(root / "usr/share/doc/wrenutil/examples/board/SYS/USER.DAT"),
            read_file(SOURCE_DIR "/examples/board/SYS/USER.DAT"));
  RunResult version = run_program(root / "usr/sbin/wrenutil-nightly", {"--version"});
  const std::string package_version = PACKAGE_VERSION;
  EXPECT_EQ(version.out, "wrenutil-nightly (wrenutil) " + package_version.substr(0, package_version.find('-')) + "\n");
  const std::string timer = read_file(root / "usr/lib/systemd/system/wrenutil-nightly.timer");
  EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos);
  TempDir control;
  RunResult e = run_program(DPKG_DEB_COMMAND, {"-e", deb(), control.path()});
  ASSERT_EQ(e.status, 0) << e.err;
  for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) EXPECT_FALSE(file_exists(control / script));
}

TEST_F(Package, LintianFindsNoErrorNoWarningAndNoMissingHardening) {
  ASSERT_EQ(missing_tool(LINTIAN_COMMAND, "lintian"), "");
  // Informational tags too (-I), for the hardening ones among them.
  RunResult r = run_program(LINTIAN_COMMAND, {"-I", "--fail-on", "error,warning", deb()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& line : lines_of(r.out)) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.substr(0, 3), "E: ");
    EXPECT_NE(line.substr(0, 3), "W: ");
    EXPECT_EQ(line.find("hardening-"), std::string::npos);
  }
}

}  // namespace
