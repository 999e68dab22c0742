// Whole-file replacement: the previous file stays exactly as it was until
// the new one is complete, and a replacement is one open file's alone.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/close_many.h"
#include "platform/dos_dir_cache.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_steps.h"
#include "testkit/files.h"

namespace {

TEST(ReplaceFile, NewBytesTakeTheNameOnlyOnCommit) {
  TempDir t;
  write_file(t / "Files.Bbs", "old list");
  ::chmod((t / "Files.Bbs").c_str(), 0640);
  {
    ReplaceFile r;
    ASSERT_EQ(replace_open(&r, t / "FILES.BBS"), 1);
    EXPECT_EQ(r.temp, t / "FILES.BBS.tmp");
    ASSERT_TRUE(dos_fputs("new list", r.f));
    EXPECT_EQ(read_file(t / "Files.Bbs"), "old list");
    ASSERT_EQ(replace_commit(&r), 1);
  }
  // The stored name and the permission bits stay; no temporary file is left.
  EXPECT_EQ(read_file(t / "Files.Bbs"), "new list");
  EXPECT_FALSE(file_exists(t / "FILES.BBS.tmp"));
  EXPECT_FALSE(file_exists(t / "FILES.BBS"));
  struct stat st {};
  ASSERT_EQ(::stat((t / "Files.Bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReplaceFile, GivingUpLeavesTheOldFileAndNoTemporaryFile) {
  TempDir t;
  write_file(t / "USER.DAT", "old users");
  {
    ReplaceFile r;
    ASSERT_EQ(replace_open(&r, t / "USER.DAT"), 1);
    ASSERT_TRUE(dos_fputs("half of the new", r.f));
  }  // never committed
  EXPECT_EQ(read_file(t / "USER.DAT"), "old users");
  EXPECT_FALSE(file_exists(t / "USER.DAT.tmp"));
}

// A killed run's leftover is overwritten; one that is a second name of
// another file is never emptied: that file keeps its bytes, and the
// temporary file is made anew.
TEST(ReplaceFile, LeftoverOfAKilledRunIsOverwritten) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a second name of another file" : "a longer leftover");
    TempDir t;
    if (linked) {
      write_file(t / "KEEP.DAT", "bytes of another file");
      ASSERT_EQ(::link((t / "KEEP.DAT").c_str(), (t / "LREAD.DAT.tmp").c_str()), 0);
    } else {
      write_file(t / "LREAD.DAT.tmp", "a killed run's longer leftover");
    }
    ReplaceFile r;
    ASSERT_EQ(replace_open(&r, t / "LREAD.DAT"), 1);
    ASSERT_TRUE(dos_fputs("new", r.f));
    ASSERT_EQ(replace_commit(&r), 1);
    EXPECT_EQ(read_file(t / "LREAD.DAT"), "new");
    if (linked) {
      EXPECT_EQ(read_file(t / "KEEP.DAT"), "bytes of another file");
    }
    EXPECT_FALSE(file_exists(t / "LREAD.DAT.tmp"));
  }
}

// A final name that is a symlink: followed when its target lies on the
// same drive (the replacement is made beside the target, and the link
// stays), refused when it points outside, changing nothing.
TEST(ReplaceFile, ASymlinkIsFollowedOnlyInsideItsDrive) {
  TempDir t, outside;
  write_file(outside / "target", "not the board's");
  make_dirs(t / "SYS");
  write_file(t / "SYS/LREAD.REAL", "old");
  ASSERT_EQ(::symlink((outside / "target").c_str(), (t / "LREAD.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("SYS/LREAD.REAL", (t / "INSIDE.DAT").c_str()), 0);
  setenv("WREN_DRIVE_C", t.path().c_str(), 1);

  ReplaceFile out;
  EXPECT_EQ(replace_open(&out, "C:\\LREAD.DAT"), -1);
  EXPECT_EQ(out.status, kReplaceRefused);
  EXPECT_NE(replace_reason(out).find("outside its drive"), std::string::npos) << replace_reason(out);
  EXPECT_EQ(read_file(outside / "target"), "not the board's");
  EXPECT_EQ(read_tree(outside.path()).size(), 1u);

  // Inside, but to a file of another name: a list would be written over
  // another kind of file.
  ReplaceFile other;
  EXPECT_EQ(replace_open(&other, "C:\\INSIDE.DAT"), -1);
  EXPECT_EQ(other.status, kReplaceRefused);
  EXPECT_EQ(read_file(t / "SYS/LREAD.REAL"), "old");

  write_file(t / "SYS/Inside.Dat", "old");
  ::unlink((t / "INSIDE.DAT").c_str());
  ASSERT_EQ(::symlink("SYS/Inside.Dat", (t / "INSIDE.DAT").c_str()), 0);
  ReplaceFile in;
  ASSERT_EQ(replace_open(&in, "C:\\INSIDE.DAT"), 1);
  ASSERT_TRUE(dos_fputs("entries", in.f));
  ASSERT_EQ(replace_commit(&in), 1);
  EXPECT_EQ(read_file(t / "SYS/Inside.Dat"), "entries");
  struct stat st {};
  ASSERT_EQ(::lstat((t / "INSIDE.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(file_exists(t / "SYS/Inside.Dat.tmp"));
  unsetenv("WREN_DRIVE_C");
}

// A second replacement of the same file, while the first runs, is refused
// and changes nothing: not the final file, not the first one's temporary
// file. So is one of a file another open file has locked.
TEST(ReplaceFile, ASecondReplacementIsRefused) {
  TempDir t;
  write_file(t / "FILES.BBS", "old list");
  ReplaceFile first;
  ASSERT_EQ(replace_open(&first, t / "FILES.BBS"), 1);
  ASSERT_TRUE(dos_fputs("first run's", first.f));
  std::fflush(first.f);
  {
    ReplaceFile second;
    EXPECT_EQ(replace_open(&second, t / "FILES.BBS"), -1);
    EXPECT_EQ(second.status, kReplaceInUse);
  }
  EXPECT_EQ(read_file(t / "FILES.BBS"), "old list");
  EXPECT_EQ(read_file(t / "FILES.BBS.tmp"), "first run's");
  ASSERT_EQ(replace_commit(&first), 1);
  EXPECT_EQ(read_file(t / "FILES.BBS"), "first run's");

  int held = ::open((t / "FILES.BBS").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(dos_lock(held, kDosLockShared), 0);  // a reader of the list
  ReplaceFile third;
  EXPECT_EQ(replace_open(&third, t / "FILES.BBS"), -1);
  EXPECT_EQ(third.status, kReplaceInUse);
  EXPECT_FALSE(file_exists(t / "FILES.BBS.tmp"));
  ::close(held);
}

TEST(ReplaceFile, CopyReplacesTheBackupWhole) {
  TempDir t;
  const std::string list(200000, 'L');  // more than one read's buffer
  write_file(t / "FILES.BBS", list);
  write_file(t / "FILES.BAK", "older");
  ReplaceFile copy;
  ASSERT_EQ(replace_open_copy(&copy, t / "FILES.BBS", t / "FILES.BAK"), 1);
  ASSERT_EQ(replace_commit(&copy), 1);
  EXPECT_EQ(read_file(t / "FILES.BAK"), list);
  EXPECT_EQ(read_file(t / "FILES.BBS"), list);
  ReplaceFile missing;
  EXPECT_EQ(replace_open_copy(&missing, t / "MISSING", t / "FILES.BAK"), -1);
  EXPECT_EQ(missing.status, kReplaceFailed);
  EXPECT_EQ(read_file(t / "FILES.BAK"), list);
}

// A list and its backup: a new list, and the old one copied through the descriptor
// that holds its lock to become the backup. The directory is read once, for
// the first temporary name; every change after is written into the listing
// kept, so the temporary names renamed away are not found afterwards
// without regard to case, and the final names are.
TEST(ReplaceFile, AListAndItsBackupReadTheDirectoryOnce) {
  TempDir t;
  const std::string a = t / "Area/";
  for (int i = 0; i < 30; ++i) write_file(a + "F" + std::to_string(i) + ".ZIP", "");
  write_file(a + "Files.Bbs", "old list");
  write_file(a + "FILES.BAK", "older list");
  size_t reads = dir_cache_reads();
  ReplaceFile list, backup;
  ASSERT_EQ(replace_open_fd(&list, a + "FILES.BBS"), 1);
  EXPECT_EQ(list.host, a + "Files.Bbs");
  EXPECT_EQ(list.f, nullptr);
  ASSERT_TRUE(write_whole(list.fd, "new list", 8));
  ASSERT_EQ(replace_open_copy_of(&backup, list, a + "FILES.BAK"), 1);
  ASSERT_EQ(replace_commit(&backup), 1);
  ASSERT_EQ(replace_commit(&list), 1);
  EXPECT_EQ(read_file(a + "Files.Bbs"), "new list");
  EXPECT_EQ(read_file(a + "FILES.BAK"), "old list");
  EXPECT_FALSE(file_exists(a + "FILES.BBS.tmp"));
  EXPECT_FALSE(file_exists(a + "FILES.BAK.tmp"));
  EXPECT_EQ(dos_host_path(a + "files.bbs.TMP"), a + "files.bbs.TMP");
  EXPECT_EQ(dos_host_path(a + "files.bak.TMP"), a + "files.bak.TMP");
  EXPECT_EQ(dos_host_path(a + "FILES.BBS"), a + "Files.Bbs");
  EXPECT_EQ(dir_cache_reads(), reads + 1);
}

// A leftover of the exact temporary name that another process leaves after
// the directory was read (its time unmoved, as within one clock tick) is
// met by the exclusive create and replaced as any leftover is.
TEST(ReplaceFile, ALeftoverMadeAfterTheListingIsStillReplaced) {
  TempDir t;
  const std::string a = t / "Area/";
  write_file(a + "Lread.Dat", "old");
  EXPECT_EQ(dos_host_path(a + "LREAD.DAT.TMP"), a + "LREAD.DAT.TMP");  // the listing is read
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  write_file(a + "LREAD.DAT.tmp", "a killed run's longer leftover");
  struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  ReplaceFile r;
  ASSERT_EQ(replace_open(&r, a + "LREAD.DAT"), 1);
  EXPECT_EQ(r.host_temp, a + "LREAD.DAT.tmp");
  ASSERT_TRUE(dos_fputs("new", r.f));
  ASSERT_EQ(replace_commit(&r), 1);
  EXPECT_EQ(read_file(a + "Lread.Dat"), "new");
  EXPECT_FALSE(file_exists(a + "LREAD.DAT.tmp"));
}

// A replacement's final file taken out before the rename stays open and
// locked for the caller, who closes it with many others, whether a few or
// enough to share out between threads.
TEST(ReplaceFile, FinalFilesTakenOutAreClosedTogether) {
  TempDir t;
  for (size_t count : {size_t(0), size_t(3), size_t(100)}) {
    SCOPED_TRACE(count);
    std::vector<int> fds;
    for (size_t i = 0; i < count; ++i) {
      const std::string path = t / ("L" + std::to_string(i) + ".DAT");
      write_file(path, "old");
      ReplaceFile r;
      ASSERT_EQ(replace_open_fd(&r, path), 1);
      const int fd = replace_take_final(&r);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(r.final_fd, -1);
      ASSERT_TRUE(write_whole(r.fd, "new", 3));
      ASSERT_EQ(replace_rename(&r), 1);
      fds.push_back(fd);
      EXPECT_EQ(read_file(path), "new");
    }
    std::vector<int> taken = fds;
    close_all(&taken);
    EXPECT_TRUE(taken.empty());
    for (int fd : fds) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;
  }
}

}  // namespace

namespace {

// A leftover temporary file is never reused, whoever made it: it goes, and
// the new bytes go to a file made anew, which a descriptor held on the
// leftover never sees. A second name of another file (a hard link) is never
// emptied.
TEST(ReplaceFile, ALeftoverIsRemovedNeverReused) {
  TempDir t;
  write_file(t / "USER.DAT", "old users");
  write_file(t / "USER.DAT.tmp", "planted");
  ::chmod((t / "USER.DAT.tmp").c_str(), 0666);
  write_file(t / "precious", "another file");
  int held = ::open((t / "USER.DAT.tmp").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ReplaceFile r;
  ASSERT_EQ(replace_open(&r, t / "USER.DAT"), 1);
  ASSERT_TRUE(dos_fputs("new users", r.f));
  ASSERT_EQ(replace_commit(&r), 1);
  char buf[16] = {};
  EXPECT_EQ(::pread(held, buf, sizeof buf - 1, 0), 7);
  EXPECT_STREQ(buf, "planted");
  ::close(held);
  EXPECT_EQ(read_file(t / "USER.DAT"), "new users");

  ASSERT_EQ(::link((t / "precious").c_str(), (t / "USER.DAT.tmp").c_str()), 0);
  ReplaceFile again;
  ASSERT_EQ(replace_open(&again, t / "USER.DAT"), 1);
  ASSERT_TRUE(dos_fputs("newer", again.f));
  ASSERT_EQ(replace_commit(&again), 1);
  EXPECT_EQ(read_file(t / "precious"), "another file");
  EXPECT_EQ(read_file(t / "USER.DAT"), "newer");
}

// Names that are not regular files are refused before anything changes,
// and without blocking: a FIFO, a directory under the final name; a
// directory in the way of the temporary file.
TEST(ReplaceFile, SpecialFilesAreRefusedWithoutBlocking) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "FILES.BBS").c_str(), 0644), 0);
  make_dirs(t / "USER.DAT");
  write_file(t / "LREAD.DAT", "entries");
  make_dirs(t / "LREAD.DAT.tmp");
  for (const char* name : {"FILES.BBS", "USER.DAT", "LREAD.DAT"}) {
    ReplaceFile r;
    EXPECT_EQ(replace_open(&r, t / name), -1) << name;
    EXPECT_EQ(r.status, kReplaceRefused) << name;
    EXPECT_FALSE(replace_reason(r).empty());
  }
  EXPECT_EQ(read_file(t / "LREAD.DAT"), "entries");
  EXPECT_FALSE(file_exists(t / "FILES.BBS.tmp"));
  EXPECT_FALSE(file_exists(t / "USER.DAT.tmp"));
  // The readers refuse a FIFO the same way, at once.
  errno = 0;
  EXPECT_EQ(dos_fopen(t / "FILES.BBS", "rb"), nullptr);
  EXPECT_EQ(errno, kDosNotRegular);
  EXPECT_EQ(dos_open(t / "FILES.BBS", O_RDONLY), -1);
}

// The replaced file keeps its owner, group and mode.
TEST(ReplaceFile, OwnerGroupAndModeAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  TempDir t;
  write_file(t / "USER.DAT", "old users");
  ASSERT_EQ(::chown((t / "USER.DAT").c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod((t / "USER.DAT").c_str(), 0660), 0);
  ReplaceFile r;
  ASSERT_EQ(replace_open(&r, t / "USER.DAT"), 1);
  ASSERT_TRUE(dos_fputs("new users", r.f));
  ASSERT_EQ(replace_commit(&r), 1);
  struct stat st {};
  ASSERT_EQ(::stat((t / "USER.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1000u);
  EXPECT_EQ(st.st_gid, 1000u);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

// A name that another program replaces between the open and the lock is
// looked up again: the lock held is on the file the name names.
TEST(ReplaceFile, TheLockedFileIsTheOneTheNameNames) {
  TempDir t;
  write_file(t / "USER.DAT", "users");
  FILE* f = dos_fopen_locked(t / "USER.DAT", "r+b", kDosLockExclusive);
  ASSERT_NE(f, nullptr);
  struct stat held {}, named {};
  ASSERT_EQ(::fstat(fileno(f), &held), 0);
  ASSERT_EQ(::stat((t / "USER.DAT").c_str(), &named), 0);
  EXPECT_EQ(held.st_ino, named.st_ino);
  // Held: a second exclusive lock is refused with EWOULDBLOCK.
  errno = 0;
  EXPECT_EQ(dos_fopen_locked(t / "USER.DAT", "r+b", kDosLockExclusive), nullptr);
  EXPECT_EQ(errno, EWOULDBLOCK);
  dos_fclose(f);
}

}  // namespace

namespace {

// A new file whose descriptor was let go, its bytes written, is reached
// again from the directory held: forced and renamed into place, or removed
// when the replacement is given up; a file put under its temporary name
// meanwhile is neither renamed into place nor removed.
TEST(ReplaceFile, ANewFileLetGoIsReachedAgainFromItsDirectory) {
  enum End { kCommit, kGiveUp, kSwappedThenCommit };
  for (End end : {kCommit, kGiveUp, kSwappedThenCommit}) {
    SCOPED_TRACE(end);
    TempDir t;
    write_file(t / "FILES.BBS", "old list");
    ReplaceFile r;
    ASSERT_EQ(replace_open_fd(&r, t / "FILES.BBS"), 1);
    ASSERT_TRUE(write_whole(r.fd, "new list", 8));
    ASSERT_EQ(replace_let_temp_go(&r), 1);
    EXPECT_EQ(r.fd, -1);
    if (end == kSwappedThenCommit) {
      ASSERT_EQ(::rename((t / "FILES.BBS.tmp").c_str(), (t / "ours").c_str()), 0);
      write_file(t / "FILES.BBS.tmp", "someone else's");
    }
    if (end == kGiveUp) {
      replace_abandon(&r);
      EXPECT_EQ(read_file(t / "FILES.BBS"), "old list");
      EXPECT_FALSE(file_exists(t / "FILES.BBS.tmp"));
    } else if (end == kCommit) {
      ASSERT_EQ(replace_commit(&r), 1);
      EXPECT_EQ(read_file(t / "FILES.BBS"), "new list");
      EXPECT_FALSE(file_exists(t / "FILES.BBS.tmp"));
    } else {
      EXPECT_EQ(replace_commit(&r), -1);
      EXPECT_EQ(read_file(t / "FILES.BBS"), "old list");
      EXPECT_EQ(read_file(t / "FILES.BBS.tmp"), "someone else's");
    }
  }
}

}  // namespace
