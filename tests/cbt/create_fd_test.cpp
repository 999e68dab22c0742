// cbcreate_fd: an index made on a descriptor the caller opened (and locked)
// holds the bytes cbcreate writes for the same keys, whatever the file held
// before; the name is never opened, and the descriptor, with its lock,
// stays open and the caller's after cbclose and cbexit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "tests/cbt/cbt_fixture.h"

namespace {

// Builds an index of `n` keys in 64-byte blocks through `t`, then ends it
// with cbclose and cbexit, or with cbexit alone.
void fill_and_end(Tree* t, int n, bool close_first) {
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string key = "Key" + std::to_string(i * 37 % n);
    ASSERT_EQ(cbinsert(t, key.data(), int(key.size()), Item(i), 0), 1) << key;
  }
  if (close_first) {
    EXPECT_EQ(cbclose(t), 1);
  }
  EXPECT_EQ(cbexit(), 1);
}

TEST(CreateFd, SameBytesAsCreateAndTheDescriptorStaysTheCallers) {
  const struct {
    const char* name;
    int keys;
    bool close_first;
    std::string before;  // what the file held
  } cases[] = {
      {"empty file, cbclose", 1, true, ""},
      {"a leftover longer than the index, cbexit only", 40, false, std::string(100000, 'x')},
      {"several levels, cbclose", 600, true, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(cbinit(0, 0), 1);
    fill_and_end(cbcreate((dir / "by_name.ndx").c_str(), nullptr, 64), c.keys, c.close_first);

    write_file(dir / "by_fd.ndx", c.before);
    const int fd = ::open((dir / "by_fd.ndx").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dos_lock(fd, kDosLockExclusive), 0);
    ASSERT_EQ(cbinit(0, 0), 1);
    // The name is the library's only: no file of that name exists.
    const std::string name = dir / "nowhere/by_fd.ndx";
    fill_and_end(cbcreate_fd(fd, name.c_str(), nullptr, 64), c.keys, c.close_first);

    EXPECT_EQ(read_file(dir / "by_fd.ndx"), read_file(dir / "by_name.ndx"));
    EXPECT_FALSE(file_exists(name));
    // Still open, and still holding the lock against every other open file.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    const int other = ::open((dir / "by_fd.ndx").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(dos_lock(other, kDosLockShared), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
    EXPECT_EQ(::close(fd), 0);
  }
}

using CreateFdTest = CbtTest;

// A descriptor that is not open: refused as a file that cannot be created,
// nothing left behind.
TEST_F(CreateFdTest, ABadDescriptorIsRefused) {
  const std::string name = dir / "x.ndx";
  EXPECT_EQ(cbcreate_fd(-1, name.c_str(), nullptr, 0), nullptr);
  EXPECT_EQ(cbfcncode, CB_FCN_CBCREATE);
  EXPECT_EQ(cbconcode, CB_CON_CREATE);
  EXPECT_EQ(cberrcode, CB_ERR_CREATE);
  EXPECT_EQ(B_ctl_list, nullptr);
  EXPECT_EQ(B_valid_trees, nullptr);
  EXPECT_FALSE(file_exists(name));
}

// The name stands for the file as cbcreate's path does: another handle
// open on it keeps it from being emptied.
TEST_F(CreateFdTest, RefusesANameOpenThroughAnotherHandle) {
  const std::string p = dir / "open.ndx";
  Tree* t = cbcreate(p.c_str(), nullptr, 0);
  ASSERT_NE(t, nullptr);
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(cbcreate_fd(fd, p.c_str(), nullptr, 0), nullptr);
  EXPECT_EQ(cbconcode, CB_CON_CREATE);
  EXPECT_EQ(cberrcode, CB_ERR_CREATE);
  EXPECT_EQ(t->ctl->open_cnt, 1);
  EXPECT_EQ(cbclose(t), 1);
  ::close(fd);
}

}  // namespace
