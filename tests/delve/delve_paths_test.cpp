// Download paths that climb with "..": they stay inside the directory their
// drive is mapped to, as on DOS, so DELVE creates, renames and removes
// nothing outside it.
#include <gtest/gtest.h>

#include "tests/delve/delve_board.h"

namespace {

TEST(DelvePaths, DotDotInADownloadPathStaysOnItsDrive) {
  // Drive D: is C:\d1\d2\D\; what lies outside it is still in the scratch
  // board, where a run that escaped would show.
  DelveBoard b;
  const std::string drive = b.host("d1/d2/D/");
  b.area(1, "D:\\..\\elsewhere\\");
  b.area(2, "D:\\FILES\\..\\..\\..\\tmp\\x\\");
  b.area(3, "D:..\\..\\up\\.\\");
  b.one_file(1, "ONE.ZIP", "first");
  b.one_file(2, "TWO.ZIP", "second");
  b.one_file(3, "THREE.ZIP", "third");
  b.write();
  // Inside the drive, where the lists belong.
  write_file(drive + "elsewhere/FILES.BBS", "old list 1\r\n");
  make_dirs(drive + "FILES");
  make_dirs(drive + "tmp/x");
  make_dirs(drive + "up");
  // Outside it, where the paths lead when ".." climbs above the drive.
  write_file(b.host("d1/d2/elsewhere/FILES.BBS"), "outside 1\r\n");
  write_file(b.host("d1/d2/elsewhere/FILES.BAK"), "outside 1 bak\r\n");
  write_file(b.host("d1/tmp/x/FILES.BBS"), "outside 2\r\n");
  make_dirs(b.host("d1/d2/up"));
  make_dirs(b.host("d1/up"));

  std::map<std::string, std::string> expected = read_tree(b.host("d1"));
  expected["d2/D/elsewhere/FILES.BAK"] = "old list 1\r\n";
  expected["d2/D/elsewhere/FILES.BBS"] = "ONE.ZIP        first\r\n";
  expected["d2/D/tmp/x/FILES.BBS"] = "TWO.ZIP        second\r\n";
  expected["d2/D/up/FILES.BBS"] = "THREE.ZIP      third\r\n";
  RunResult r = b.run({}, {{"WREN_DRIVE_D", drive}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_tree(b.host("d1")), expected);
}

}  // namespace

namespace {

// Paths stored in the board that lead to no mapped drive: refused for their
// area alone, with the variable that would map them named on the error
// stream; nothing changes anywhere around the drive. The run starts in a
// directory outside drive C:, so a path without a drive has none either.
TEST(DelvePaths, AStoredPathOffTheMappedDrivesFailsItsAreaAlone) {
  const char* const kNoDrive =
      ": no drive given and the current directory lies on no mapped drive (set WREN_DRIVE_C or cd into the "
      "board)\n";
  const char* const kNoD = ": drive D: is not mapped (set WREN_DRIVE_D)\n";
  struct Case {
    const char* path;
    const char* why;
  } const cases[] = {
      {"\\x\\", kNoDrive}, {"..\\x\\", kNoDrive}, {"x\\", kNoDrive}, {"D:\\x\\", kNoD}, {"D:..\\x\\", kNoD},
  };
  DelveBoard b("C");
  b.cwd = b.tree("run/here");
  std::vector<std::string> args;
  std::string out = kDelveHead, err;
  uint16_t n = 1;
  for (const Case& c : cases) {
    b.area(n, c.path);
    b.one_file(n, "F.ZIP", "file");
    args.push_back(std::to_string(n));
    out += "processing area " + std::to_string(n++) + "\n";
    err += std::string("delve: ") + c.path + c.why;
  }
  b.area(n, "C:\\FILES\\OK\\");
  b.one_file(n, "OK.ZIP", "listed");
  args.push_back(std::to_string(n));
  out += "processing area " + std::to_string(n) + "\nfilepath = `C:\\FILES\\OK\\'\nOK.ZIP         listed\n";
  b.write();
  // Where each path would lead from the run's directory or the host root.
  for (const char* dir : {"run/here/x", "run/x", "x", "C/x", "C/FILES/OK"}) make_dirs(b.tree(dir));
  std::map<std::string, std::string> expected = read_tree(b.tree());
  expected["C/FILES/OK/FILES.BBS"] = "OK.ZIP         listed\r\n";
  RunResult r = b.run(args);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err + "delve: areas done: 6; failed: 1-5\n");
  EXPECT_EQ(read_tree(b.tree()), expected);
}

// The system directory likewise: without it there is no run.
TEST(DelvePaths, ASystemPathOffTheMappedDrivesEndsTheRun) {
  for (const char* path : {"D:\\SYS\\", "SYS\\"}) {
    DelveBoard b("C");
    b.cwd = b.tree();
    write_file(b.host("BOARD/MAIN.PRM"), prm_with_system_path(path));
    b.write();
    make_dirs(b.tree("SYS"));
    std::map<std::string, std::string> expected = read_tree(b.tree());
    RunResult r = b.run({});
    EXPECT_EQ(r.status, 3) << path;
    EXPECT_EQ(r.out, "DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n\n") << path;
    EXPECT_EQ(r.err, std::string("delve: ") + path +
                         (path[0] == 'D' ? ": drive D: is not mapped (set WREN_DRIVE_D)\n"
                                         : ": no drive given and the current directory lies on no mapped drive "
                                           "(set WREN_DRIVE_C or cd into the board)\n"))
        << path;
    EXPECT_EQ(read_tree(b.tree()), expected) << path;
  }
}

}  // namespace
