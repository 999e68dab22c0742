/*
 * Checks in scratch directories that the dos_ calls find a stored name whatever its letter case,
 * and that the stream calls, the descriptor calls and the whole-file read give back the expected
 * bytes.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "testkit/files.h"

namespace {

TEST(DosFile, OpenCreateRenameDeleteThroughDosNames) {
  TempDir t;
  write_file(t / "Files.Bbs", "old list");
  // Opening for writing reuses the stored name instead of adding a second file.
  {
    DosFile f(dos_fopen(t / "FILES.BBS", "wb"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(dos_fputs("new list", f.get()));
  }
  EXPECT_EQ(read_file(t / "Files.Bbs"), "new list");
  EXPECT_FALSE(file_exists(t / "FILES.BBS"));

  ASSERT_EQ(dos_rename(t / "files.bbs", t / "FILES.BAK"), 0);
  EXPECT_EQ(read_file(t / "FILES.BAK"), "new list");
  ASSERT_EQ(dos_remove(t / "files.bak"), 0);
  EXPECT_FALSE(file_exists(t / "FILES.BAK"));
  EXPECT_EQ(dos_remove(t / "files.bak"), -1);

  int fd = dos_open(t / "USER.NDX", O_RDWR | O_CREAT | O_TRUNC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(dos_write(fd, "abcd", 4), 4);
  // From offset 1, three of the four bytes are left, so the read gives "bcd".
  EXPECT_EQ(dos_lseek(fd, 1, SEEK_SET), 1);
  char buf[3] = {};
  EXPECT_EQ(dos_read(fd, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  EXPECT_EQ(dos_close(fd), 0);
  EXPECT_TRUE(file_exists(t / "USER.NDX"));
}

TEST(DosFile, ReadFileHonoursItsLimit) {
  TempDir t;
  write_file(t / "A", "0123456789");
  std::string bytes;
  ASSERT_TRUE(dos_read_file(t / "a", &bytes));
  EXPECT_EQ(bytes, "0123456789");
  // A file longer than the limit still counts as success: the string is replaced by the first 4 of
  // the 10 bytes, not appended to.
  ASSERT_TRUE(dos_read_file(t / "a", &bytes, 4));
  EXPECT_EQ(bytes, "0123");
  EXPECT_FALSE(dos_read_file(t / "b", &bytes));
}

}  // namespace
