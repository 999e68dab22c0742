// Names planted in an area's directory: a list with other hard links, a
// symlink, a FIFO or a directory under one of DELVE's four names. The area
// is refused with its message and left exactly as it was, nothing behind
// the names is read or changed, and the other areas go on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/delve/delve_board.h"

namespace {

// Every entry below a directory: its kind, and a regular file's bytes and
// mode or a symlink's target. Never opens anything but regular files.
std::map<std::string, std::string> entries(const std::string& dir) {
  std::map<std::string, std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    const std::string path = e.path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string& what = found[std::filesystem::relative(e.path(), dir).string()];
    if (S_ISREG(st.st_mode))
      what = "file " + std::to_string(st.st_mode & 07777) + " " + read_file(path);
    else if (S_ISLNK(st.st_mode))
      what = "link " + std::filesystem::read_symlink(e.path()).string();
    else
      what = S_ISDIR(st.st_mode) ? "dir" : "special";
  }
  return found;
}

TEST(DelveNames, APlantedNameFailsItsAreaAlone) {
  const std::string up = "FILES/UPLOADS/";
  struct Case {
    const char* name;
    std::function<void(const DelveBoard&, const std::string& outside)> plant;
    const char* refused;  // the name the console refuses
    bool walked;          // refused once the new list is made (its lines echoed)
    const char* why;      // on the error stream, after "delve: NAME: "
  };
  const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; };
  const Case cases[] = {
      {"a list with another hard link",
       [&](const DelveBoard& b, const std::string&) {
         ASSERT_EQ(::link(b.host("SYS/USER.DAT").c_str(), b.host(up + "FILES.BBS").c_str()), 0);
       },
       "FILES.BBS", true, "it has other names (hard links); it is not copied into FILES.BAK, the area is left as it is"},
      {"a list that is a symlink out of the drive",
       [&](const DelveBoard& b, const std::string& outside) {
         ASSERT_EQ(::symlink(outside.c_str(), b.host(up + "FILES.BBS").c_str()), 0);
       },
       "FILES.BBS", false, "a symlink to "},
      {"a list that is a FIFO", [&](const DelveBoard& b, const std::string&) { fifo(b.host(up + "FILES.BBS")); },
       "FILES.BBS", false, "not a regular file"},
      {"a list that is a directory",
       [&](const DelveBoard& b, const std::string&) { make_dirs(b.host(up + "FILES.BBS")); }, "FILES.BBS",
       false, "not a regular file (Is a directory)"},
      {"a directory in the way of the new list",
       [&](const DelveBoard& b, const std::string&) { make_dirs(b.host(up + "FILES.BBS.tmp")); }, "FILES.BBS",
       false, "a directory is in the way of "},
      {"a backup that is a FIFO", [&](const DelveBoard& b, const std::string&) { fifo(b.host(up + "FILES.BAK")); },
       "FILES.BAK", true, "not a regular file"},
      {"a backup that is a symlink out of the drive",
       [&](const DelveBoard& b, const std::string& outside) {
         ASSERT_EQ(::symlink(outside.c_str(), b.host(up + "FILES.BAK").c_str()), 0);
       },
       "FILES.BAK", true, "a symlink to "},
      {"a directory in the way of the backup",
       [&](const DelveBoard& b, const std::string&) { make_dirs(b.host(up + "FILES.BAK.tmp")); }, "FILES.BAK",
       true, "a directory is in the way of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelveBoard b("C");
    b.area(1, "C:\\FILES\\UPLOADS\\");
    b.area(2, "C:\\FILES\\GAMES\\");
    b.one_file(1, "NEW.ZIP", "new");
    b.one_file(2, "G.ZIP", "game");
    b.write();
    make_dirs(b.host("FILES/GAMES"));
    make_dirs(b.host(up));
    write_file(b.host("SYS/USER.DAT"), "the users");
    ASSERT_EQ(::chmod(b.host("SYS/USER.DAT").c_str(), 0600), 0);
    const std::string outside = b.tree("secret");
    write_file(outside, "not the board's");
    c.plant(b, outside);
    if (!file_exists(b.host(up + "FILES.BBS"))) write_file(b.host(up + "FILES.BBS"), "old list\r\n");
    const std::map<std::string, std::string> before = entries(b.tree());

    RunResult r = b.run({"1", "2"});
    EXPECT_EQ(r.status, 3);
    const std::string refused = std::string("`C:\\FILES\\UPLOADS\\") + c.refused + "' is refused\n";
    EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 1\nfilepath = `C:\\FILES\\UPLOADS\\'\n" +
                         (c.walked ? "NEW.ZIP        new\n" : "") + refused +
                         "processing area 2\nfilepath = `C:\\FILES\\GAMES\\'\nG.ZIP          game\n");
    EXPECT_EQ(r.err.rfind(std::string("delve: C:\\FILES\\UPLOADS\\") + c.refused + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    std::map<std::string, std::string> expected = before;
    expected["C/FILES/GAMES/FILES.BBS"] = "file 420 G.ZIP          game\r\n";
    EXPECT_EQ(entries(b.tree()), expected);
  }
}

}  // namespace
