#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/files.h"

namespace {

// Runs the body with the current directory set to `dir`.
struct InDir {
  explicit InDir(const std::string& dir) {
    char buf[4096];
    old = getcwd(buf, sizeof buf);
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDir() { (void)!chdir(old.c_str()); }
  std::string old;
};

TEST(DosPath, ComponentsMatchWithoutRegardToCase) {
  TempDir t;
  write_file(t / "Wren/Sys/SysFile.Dat", "x");
  InDir in(t.path());
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"WREN\\SYS\\SYSFILE.DAT", "Wren/Sys/SysFile.Dat"},
      {"wren/sys/sysfile.dat", "Wren/Sys/SysFile.Dat"},
      {"Wren\\sys/SysFile.Dat", "Wren/Sys/SysFile.Dat"},
      {"WREN\\SYS\\", "Wren/Sys/"},
      {"WREN\\SYS\\NEW.DAT", "Wren/Sys/NEW.DAT"},          // created as spelled
      {"WREN\\NOPE\\Deeper\\X", "Wren/NOPE/Deeper/X"},      // no match: spelling kept
      {"wren\\\\sys\\sysfile.dat", "Wren/Sys/SysFile.Dat"}, // doubled separator
  };
  for (const auto& c : cases) EXPECT_EQ(dos_host_path(c.dos), c.host) << c.dos;
}

TEST(DosPath, ExactMatchWinsOverOtherCase) {
  TempDir t;
  write_file(t / "FILES.BBS", "upper");
  write_file(t / "files.bbs", "lower");
  InDir in(t.path());
  EXPECT_EQ(dos_host_path("files.bbs"), "files.bbs");
  EXPECT_EQ(dos_host_path("FILES.BBS"), "FILES.BBS");
  // Neither spelling: the first in byte order.
  EXPECT_EQ(dos_host_path("Files.Bbs"), "FILES.BBS");
}

TEST(DosPath, DriveLettersMapThroughTheEnvironment) {
  TempDir t;
  write_file(t / "board/Main/BBS.PRM", "p");
  setenv("WREN_DRIVE_C", (t.path() + "/board").c_str(), 1);
  EXPECT_EQ(dos_host_path("C:\\MAIN\\bbs.prm"), t.path() + "/board/Main/BBS.PRM");
  EXPECT_EQ(dos_host_path("c:main\\bbs.prm"), t.path() + "/board/Main/BBS.PRM");
  unsetenv("WREN_DRIVE_C");
  // Unmapped: from the host root, or from the current directory.
  EXPECT_EQ(dos_host_path("D:\\TMP\\NO-SUCH-NAME.Q7"), "/tmp/NO-SUCH-NAME.Q7");
  InDir in(t.path());
  EXPECT_EQ(dos_host_path("D:board\\main\\"), "board/Main/");
}

TEST(DosPath, DirectorySearchReportsRegularVisibleFiles) {
  TempDir t;
  write_file(t / "Bbs.Prm", std::string(1234, 'x'));
  write_file(t / ".hidden", "h");
  make_dirs(t / "SUBDIR");
  DosDirEntry e;
  ASSERT_TRUE(dos_find_file(t / "BBS.PRM", &e));
  EXPECT_EQ(e.name, "Bbs.Prm");
  EXPECT_EQ(e.size, 1234u);
  EXPECT_FALSE(dos_find_file(t / ".HIDDEN", &e));
  EXPECT_FALSE(dos_find_file(t / "subdir", &e));
  EXPECT_FALSE(dos_find_file(t / "missing", &e));
  EXPECT_TRUE(dos_exists(t / "subdir"));
  EXPECT_FALSE(dos_exists(t / "missing"));
}

TEST(DosPath, DirPartEndsAtTheLastSeparator) {
  EXPECT_EQ(dos_dir_part("C:\\WREN\\TALLOW.EXE"), "C:\\WREN\\");
  EXPECT_EQ(dos_dir_part("/usr/bin/tallow"), "/usr/bin/");
  EXPECT_EQ(dos_dir_part("tallow"), "");
}

}  // namespace
