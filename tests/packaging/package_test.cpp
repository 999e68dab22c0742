// The Debian package cpack makes of this build: its version carries the
// Debian revision, its description is a short synopsis and wrapped lines,
// it holds every program with its gzip'd manual page, the copyright file and
// the changelog, and lintian finds no error, no warning and no missing
// hardening in it.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/tools.h"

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
