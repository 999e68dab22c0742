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
