// An index opened only to be read: nothing is ever written back, and the
// file is held under a shared lock for as long as it is open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "tests/cbt/cbt_fixture.h"

namespace {

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st;
}

std::string make_index(const std::string& path) {
  Tree* t = cbcreate(path.c_str(), nullptr, 64);
  EXPECT_NE(t, nullptr);
  for (int i = 0; i < 40; ++i) {
    const std::string key = "key" + std::to_string(i);
    EXPECT_EQ(cbinsert(t, u8(key.c_str()), int(key.size()), Item(i), 0), 1);
  }
  EXPECT_EQ(cbclose(t), 1);
  return read_file(path);
}

TEST_F(CbtTest, AnIndexOpenedToReadIsNeverWritten) {
  const std::string path = dir / "NAME.FDX";
  const std::string bytes = make_index(path);
  ::chmod(path.c_str(), 0444);
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);

  Tree* t = cbopen_read(path.c_str(), nullptr);
  ASSERT_NE(t, nullptr) << cberrcode;
  int keys = 0;
  Item item = 0;
  for (int r = cbhead(t, &item); r == 1; r = cbnext(t, &item)) ++keys;
  EXPECT_EQ(keys, 40);
  EXPECT_EQ(cbflush(t), 1);
  EXPECT_EQ(cbclose(t), 1);
  EXPECT_EQ(cbexit(), 1);
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_EQ(stat_of(path).st_mtim.tv_sec, 1000000000);
}

// A program rewriting the index holds it exclusively: opening it to read
// is refused, saying so, and it is not even read.
TEST_F(CbtTest, AnIndexHeldByAWriterIsInUse) {
  const std::string path = dir / "NAME.FDX";
  make_index(path);
  const int writer = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(dos_lock(writer, kDosLockExclusive), 0);
  EXPECT_EQ(cbopen_read(path.c_str(), nullptr), nullptr);
  EXPECT_EQ(cberrcode, CB_ERR_OPEN);
  EXPECT_EQ(cboserr, EWOULDBLOCK);
  ::close(writer);

  // While it is open to read, a writer's exclusive lock is refused.
  Tree* t = cbopen_read(path.c_str(), nullptr);
  ASSERT_NE(t, nullptr);
  const int late = ::open(path.c_str(), O_RDWR);
  EXPECT_NE(dos_lock(late, kDosLockExclusive), 0);
  ::close(late);
  EXPECT_EQ(cbclose(t), 1);

  EXPECT_EQ(cbopen_read((dir / "none.fdx").c_str(), nullptr), nullptr);
  EXPECT_EQ(cboserr, ENOENT);
}

// A file too short to be an index is no system failure: cboserr stays 0,
// whatever the lookup on the way left in errno.
TEST_F(CbtTest, AFileTooShortForAnIndexHasNoSystemReason) {
  write_file(dir / "Short.Fdx", "x");
  EXPECT_EQ(cbopen_read((dir / "SHORT.FDX").c_str(), nullptr), nullptr);
  EXPECT_EQ(cberrcode, CB_ERR_OPEN);
  EXPECT_EQ(cboserr, 0);
}

}  // namespace
