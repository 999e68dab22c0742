#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos_dir_cache.h"
#include "platform/dos_file.h"
#include "testkit/files.h"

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

// ".." climbs to the parent but never above the root of the drive the path
// is relative to; "." stays where it is. A relative path without a drive may
// climb out of the current directory, as on DOS.
TEST(DosPath, DotDotStopsAtTheRootOfItsDrive) {
  TempDir t;
  make_dirs(t / "board/Files/A2");
  make_dirs(t / "outside");
  ASSERT_EQ(symlink((t / "outside").c_str(), (t / "board/LINK").c_str()), 0);
  setenv("WREN_DRIVE_C", (t / "board").c_str(), 1);
  unsetenv("WREN_DRIVE_D");
  const std::string c = t / "board/";
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\..\\x", c + "x"},
      {"C:\\..\\..\\..\\x", c + "x"},
      {"C:\\FILES\\..\\..\\..\\tmp\\x", c + "tmp/x"},
      {"C:\\..\\elsewhere\\", c + "elsewhere/"},
      {"C:..\\x", c + "x"},
      {"c:/files/../../x", c + "x"},
      {"C:\\FILES\\.\\A1\\..\\A2\\", c + "Files/A2/"},
      {"C:\\FILES\\A2\\..", c + "Files/"},
      {"C:\\.", c},
      {"C:\\..", c},
      {"C:\\.\\FILES\\.", c + "Files/"},
      // A symlink the sysop made is followed; ".." after it is lexical.
      {"C:\\LINK\\NEW.DAT", c + "LINK/NEW.DAT"},
      {"C:\\LINK\\..\\..\\x", c + "x"},
      // Unmapped drives and rooted paths stop at the host root.
      {"D:\\..\\..\\TMP\\NO-SUCH-NAME.Q7", "/tmp/NO-SUCH-NAME.Q7"},
      {"\\..\\tmp\\NO-SUCH-NAME.Q7", "/tmp/NO-SUCH-NAME.Q7"},
      // Relative to the current directory (t): leading ".." are kept.
      {"..\\x", "../x"},
      {"board\\..\\..\\x", "../x"},
      {"board\\files\\..\\.\\LINK", "board/LINK"},
      {"D:..\\x", "../x"},
      {"board\\..", "./"},
      {".", "./"},
      {"", ""},
  };
  InDir in(t.path());
  for (const auto& k : cases) EXPECT_EQ(dos_host_path(k.dos), k.host) << k.dos;
  unsetenv("WREN_DRIVE_C");
}

// Lookups read a directory only when the spelling given is not stored, and
// then once for the run; creating, renaming or removing an entry through the
// file services makes the layer read the directory afresh.
TEST(DosPath, DirectoriesAreReadOnlyWhenTheSpellingIsNotStored) {
  TempDir t;
  for (int i = 0; i < 20; ++i) make_dirs(t / ("Area" + std::to_string(i)));
  write_file(t / "Area3/Files.Bbs", "x");
  size_t before = dir_cache_reads();
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(dos_exists(t / ("Area" + std::to_string(i) + "/")));
  EXPECT_EQ(dir_cache_reads(), before);  // every spelling as stored: no reads
  EXPECT_EQ(dos_host_path(t / "AREA3/FILES.BBS"), t / "Area3/Files.Bbs");
  EXPECT_EQ(dir_cache_reads(), before + 2);  // t, then Area3
  EXPECT_EQ(dos_host_path(t / "area3/files.bbs"), t / "Area3/Files.Bbs");
  EXPECT_EQ(dos_host_path(t / "Area3/FILES.BAK"), t / "Area3/FILES.BAK");
  EXPECT_EQ(dir_cache_reads(), before + 2);  // both from the listings kept
}

// What the file services create, rename and remove shows in the next lookup
// at once, without reading the directory again: in a listing fresh from the
// disk, and in one that many lookups have used.
TEST(DosPath, ChangesMadeHereShowInTheListingKept) {
  for (int lookups : {1, 12}) {
    TempDir t;
    write_file(t / "Area/Files.Bbs", "x");
    write_file(t / "Area/FILE_ID.DIZ", "");
    write_file(t / "Area/file_id.diz", "");
    const std::string a = t / "Area/";
    for (int i = 0; i < lookups; ++i) EXPECT_EQ(dos_host_path(a + "FILES.BBS"), a + "Files.Bbs");
    size_t reads = dir_cache_reads();
    struct Step {
      const char* what;
      std::string path;
      std::string host;  // dos_host_path(path) after the step
    };
    auto check = [&](const Step& s) { EXPECT_EQ(dos_host_path(s.path), s.host) << s.what << " " << lookups; };

    ASSERT_EQ(dos_rename(a + "FILES.BBS", a + "files.bak"), 0);
    for (const Step& s : {Step{"renamed away", a + "FILES.BBS", a + "FILES.BBS"},
                          Step{"renamed to", a + "FILES.BAK", a + "files.bak"}})
      check(s);
    DosFile(dos_fopen(a + "Files.New", "wb"));
    check({"created by stream", a + "FILES.NEW", a + "Files.New"});
    ASSERT_EQ(dos_remove(a + "FILES.NEW"), 0);
    check({"removed", a + "FILES.NEW", a + "FILES.NEW"});
    int fd = dos_open(a + "Index.Ndx", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    check({"created by descriptor", a + "INDEX.NDX", a + "Index.Ndx"});
    // The exact name gone, its case variant is found.
    ASSERT_EQ(dos_remove(a + "FILE_ID.DIZ"), 0);
    check({"variant left", a + "FILE_ID.DIZ", a + "file_id.diz"});
    EXPECT_EQ(dir_cache_reads(), reads) << lookups;
  }
}

// A change made by another process shows once the directory's modification
// time moves.
TEST(DosPath, ADirectoryChangedFromOutsideIsReadAgain) {
  TempDir t;
  make_dirs(t / "Sys");
  EXPECT_EQ(dos_host_path(t / "Sys/USER.DAT"), t / "Sys/USER.DAT");
  write_file(t / "Sys/User.Dat", "u");
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t / "Sys").c_str(), times, 0), 0);
  EXPECT_EQ(dos_host_path(t / "Sys/USER.DAT"), t / "Sys/User.Dat");
}

// Sets a directory's modification time back to what it was before a change,
// as when the change falls within the same tick of the file system's clock:
// the kept listing then cannot tell it was changed.
void keep_mtime(const std::string& dir, const struct timespec& mtime) {
  struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

struct timespec mtime_of(const std::string& dir) {
  struct stat st {};
  EXPECT_EQ(stat(dir.c_str(), &st), 0);
  return st.st_mtim;
}

// The path as spelled, and the name to create beside what a directory holds.
TEST(DosPath, SpelledPathsAndNamesToCreate) {
  TempDir t;
  write_file(t / "Area/files.bbs.tmp", "");
  write_file(t / "Both/FILES.BBS.tmp", "");
  write_file(t / "Both/files.bbs.tmp", "");
  make_dirs(t / "None");
  EXPECT_EQ(dos_spelled_path(t / "AREA\\\\.\\X\\..\\FILES.BBS"), t / "AREA/FILES.BBS");
  EXPECT_EQ(dos_spelled_path(t / "AREA\\"), t / "AREA/");
  struct Case {
    const char* dir;
    const char* name;
  } cases[] = {
      {"Area/", "files.bbs.tmp"},  // the stored variant
      {"Both/", "FILES.BBS.tmp"},  // the exact name wins
      {"None/", "FILES.BBS.tmp"},  // none: as spelled
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos_name_to_create(t / c.dir, "FILES.BBS.tmp"), c.name) << c.dir;
}

// A name another process stores after the listing was read, within the same
// tick of the directory's clock, is still found when spelled as stored: the
// exact spelling is tried (stat) before the listing is asked. (A case variant
// made so is not seen until the directory's time moves.)
TEST(DosPath, AnExactNameMadeElsewhereAfterTheListingIsFound) {
  TempDir t;
  write_file(t / "Area/Files.Bbs", "x");
  const std::string a = t / "Area/";
  EXPECT_EQ(dos_host_path(a + "FILES.BBS"), a + "Files.Bbs");  // the listing is read
  struct timespec before = mtime_of(a);
  int fd = ::open((a + "FILES.BAK").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  keep_mtime(a, before);
  size_t reads = dir_cache_reads();
  EXPECT_TRUE(dos_exists(a + "FILES.BAK"));
  EXPECT_EQ(dos_host_path(a + "FILES.BAK"), a + "FILES.BAK");
  EXPECT_EQ(dir_cache_reads(), reads);
}

// A rename noted as one change: the old name is gone from the listing kept
// (no lookup without regard to case finds it), the new one is there, and
// the directory is not read again.
TEST(DosPath, ARenameShowsInTheListingKept) {
  TempDir t;
  write_file(t / "Area/FILES.BBS.tmp", "new");
  write_file(t / "Area/Files.Bbs", "old");
  const std::string a = t / "Area/";
  EXPECT_EQ(dos_host_path(a + "files.bbs.TMP"), a + "FILES.BBS.tmp");
  size_t reads = dir_cache_reads();
  ASSERT_EQ(::rename((a + "FILES.BBS.tmp").c_str(), (a + "Files.Bbs").c_str()), 0);
  dos_entry_renamed(a + "FILES.BBS.tmp", a + "Files.Bbs");
  EXPECT_EQ(dos_host_path(a + "files.bbs.TMP"), a + "files.bbs.TMP");  // not found: kept as spelled
  EXPECT_EQ(dos_name_to_create(a, "files.bbs.TMP"), "files.bbs.TMP");
  EXPECT_EQ(dos_host_path(a + "FILES.BBS"), a + "Files.Bbs");
  EXPECT_EQ(dir_cache_reads(), reads);
}

// The listings kept stay within the budget; a directory larger than all of
// it is searched each time, by the same rules.
TEST(DosPath, KeptListingsStayWithinTheBudget) {
  TempDir t;
  for (int d = 0; d < 8; ++d)
    for (int f = 0; f < 30; ++f)
      write_file(t / ("D" + std::to_string(d) + "/File" + std::to_string(f) + ".Txt"), "");
  write_file(t / "D7/FILE0.TXT", "");
  dir_cache_set_budget(2048);
  for (int round = 0; round < 2; ++round)
    for (int d = 0; d < 8; ++d) {
      std::string dir = t / ("D" + std::to_string(d) + "/");
      EXPECT_EQ(dos_host_path(dir + "FILE29.TXT"), dir + "File29.Txt");
      EXPECT_EQ(dos_host_path(dir + "file0.txt"), dir + (d == 7 ? "FILE0.TXT" : "File0.Txt"));
      EXPECT_LE(dir_cache_bytes(), 2048u);
    }
  dir_cache_set_budget(64);  // smaller than any listing: nothing is kept
  EXPECT_EQ(dir_cache_bytes(), 0u);
  EXPECT_EQ(dos_host_path(t / "D7/file0.txt"), t / "D7/FILE0.TXT");
  EXPECT_EQ(dos_host_path(t / "D7/file1.TXT"), t / "D7/File1.Txt");
  EXPECT_EQ(dir_cache_bytes(), 0u);
  dir_cache_set_budget(0);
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

// Paths stored in the board always lie on a mapped drive: an unmapped drive
// is refused, naming its variable; a path with no drive is on the drive of
// the current directory, refused when that lies on none.
TEST(DosPath, BoardPathsStayOnAMappedDrive) {
  TempDir t;
  make_dirs(t / "board/SYS");
  make_dirs(t / "elsewhere");
  setenv("WREN_DRIVE_C", (t / "board").c_str(), 1);
  unsetenv("WREN_DRIVE_D");
  struct Case {
    const char* cwd;
    const char* stored;
    const char* out;  // nullptr: refused
    const char* why;
  } cases[] = {
      {"board/SYS", "C:\\FILES\\A1\\", "C:\\FILES\\A1\\", ""},
      {"board/SYS", "\\FILES\\A1\\", "C:\\FILES\\A1\\", ""},
      {"board/SYS", "..\\FILES\\", "C:\\SYS\\..\\FILES\\", ""},
      {"board", "x", "C:\\x", ""},
      {"board/SYS", "D:\\x", nullptr, "set WREN_DRIVE_D"},
      {"board/SYS", "D:..\\x", nullptr, "set WREN_DRIVE_D"},
      {"elsewhere", "\\x", nullptr, "no mapped drive"},
      {"elsewhere", "..\\x", nullptr, "no mapped drive"},
  };
  for (const Case& c : cases) {
    InDir in(t / c.cwd);
    std::string out, why;
    const bool ok = dos_board_path(c.stored, &out, &why);
    EXPECT_EQ(ok, c.out != nullptr) << c.stored << " in " << c.cwd;
    if (c.out) {
      EXPECT_EQ(out, c.out) << c.stored;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  // Nothing a board path names leaves the drive, whatever ".." it holds.
  InDir in(t / "board/SYS");
  std::string out, why;
  ASSERT_TRUE(dos_board_path("..\\..\\..\\elsewhere\\x", &out, &why));
  EXPECT_EQ(dos_host_path(out), t / "board/elsewhere/x");
  unsetenv("WREN_DRIVE_C");
}

// What a program writes stays inside its drive, symlinks followed: a planted
// directory link out of the drive is outside it.
TEST(DosPath, WrittenFilesStayInsideTheirDrive) {
  TempDir t;
  make_dirs(t / "board/FILES");
  make_dirs(t / "outside");
  ASSERT_EQ(symlink((t / "outside").c_str(), (t / "board/FILES/OUT").c_str()), 0);
  setenv("WREN_DRIVE_C", (t / "board").c_str(), 1);
  const std::string root = dos_drive_root("C:\\FILES\\x");
  EXPECT_TRUE(dos_host_inside(t / "board/FILES/new/x", root));
  EXPECT_FALSE(dos_host_inside(t / "board/FILES/OUT/x", root));
  EXPECT_FALSE(dos_host_inside(t / "board/FILES/no/../../../outside/x", root));
  unsetenv("WREN_DRIVE_C");
}
