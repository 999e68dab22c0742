// Where TALLOW finds BRAMBLE.HLP: beside its binary first, then in the
// installed data directory ../share/wrenutil/ relative to the binary. The
// binary is copied into a scratch tree, since it finds itself by its own path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "testkit/files.h"
#include "testkit/run.h"

namespace {

const std::string kBanner = "Wrenboard. TALLOW, Version 2.37.\r\n\n";
const std::string kBesideText = "help beside the binary\r\nsecond line\r\n";
const std::string kSharedText = "help from share\n";

struct HelpCase {
  const char* what;
  bool beside;        // BRAMBLE.HLP in bin/
  bool shared;        // BRAMBLE.HLP in share/wrenutil/
  const char* shared_name;  // the name it is stored under there
  int status;
  std::string err_after_banner;  // "" = the missing-file message, checked apart
};

// Copies the built TALLOW to <root>/bin/tallow.
std::string place_tallow(const TempDir& root) {
  std::string bin = root / "bin/tallow";
  write_file(bin, read_file(PROGRAM_TALLOW));
  chmod(bin.c_str(), 0755);
  return bin;
}

TEST(HelpLookup, BesideTheBinaryFirstThenTheInstalledDataDirectory) {
  const HelpCase cases[] = {
      {"beside only", true, false, "BRAMBLE.HLP", 1, "help beside the binary\nsecond line\n"},
      {"share only", false, true, "BRAMBLE.HLP", 1, kSharedText},
      {"both: beside wins", true, true, "BRAMBLE.HLP", 1, "help beside the binary\nsecond line\n"},
      {"share, name in lower case", false, true, "bramble.hlp", 1, kSharedText},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    std::string bin = place_tallow(root);
    if (c.beside) write_file(root / "bin/BRAMBLE.HLP", kBesideText);
    if (c.shared) write_file(root / (std::string("share/wrenutil/") + c.shared_name), kSharedText);
    RunResult r = run_program(bin, {});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kBanner + c.err_after_banner);
  }
}

TEST(HelpLookup, MissingEverywhereNamesTheFileBesideTheBinary) {
  TempDir root;
  std::string bin = place_tallow(root);
  make_dirs(root / "share/wrenutil");
  RunResult r = run_program(bin, {"-X"});
  EXPECT_EQ(r.status, 1);
  char real[PATH_MAX];
  ASSERT_NE(realpath(root.path().c_str(), real), nullptr);
  std::string upper_bin_dir;
  for (char ch : std::string(real) + "/bin/") upper_bin_dir += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
  EXPECT_EQ(r.err, kBanner + "\n\aUnknown command line option (-X)\n" + "\n\aERROR: Can't find help file...`" +
                       upper_bin_dir + "BRAMBLE.HLP'\n");
}

}  // namespace
