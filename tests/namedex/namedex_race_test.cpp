// NAMEDEX while another program acts at one instant of its run: the faulty
// build runs a shell command just before its k-th file operation
// (WREN_FAULT_RUN_AT=k), for every k of the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/user_builder.h"

namespace {

const std::string kOldIndex = "the index of an earlier run";

std::string users(const std::string& last_name) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("User" + std::to_string(i) + " " + last_name);
  return user_file_bytes(names);
}

// A run without interference, in a fresh directory holding `user_bytes`.
struct Clean {
  RunResult r;
  std::string index;
};
Clean clean_run(const std::string& user_bytes) {
  TempDir d;
  write_file(d / "user.dat", user_bytes);
  Clean c;
  c.r = run_program(PROGRAM_NAMEDEX, {}, RunOptions{d.path(), {}, {}, "", false});
  c.index = read_file(d / "user.ndx");
  return c;
}

// What one run with the command before its k-th file operation said, and
// that operation ("" when the run ended before it).
struct RaceRun {
  RunResult r;
  std::string op;
};

RaceRun run_racing(const TempDir& board, int k, const std::string& command) {
  const std::string mark = board / "race.op";
  RaceRun run;
  run.r = run_program(PROGRAM_NAMEDEX_FAULTY, {},
                      RunOptions{board.path(),
                                 {{"WREN_FAULT_RUN_AT", std::to_string(k)}, {"WREN_FAULT_RUN", command},
                                  {"WREN_FAULT_MARK", mark}},
                                 {"WREN_FAULT_AT", "WREN_FAULT_ALLOC_AT", "WREN_FAULT_KILL_AT", "WREN_FAULT_TEAR_AT"},
                                 "",
                                 false});
  run.op = read_file(mark);
  return run;
}

// Calls one(k) for k = 1, 2, ... until the run ends before its k-th
// operation; gives that k.
int for_every_instant(const std::function<bool(int)>& one) {
  int k = 1;
  for (; k < 1000; ++k) {
    SCOPED_TRACE("k=" + std::to_string(k));
    if (!one(k) || ::testing::Test::HasFatalFailure()) break;
  }
  return k;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A symlink to a file outside the board renamed over user.ndx.tmp, at any
// instant: the outside file is never written, user.ndx never becomes a
// symlink, and the run either finishes the index or fails cleanly, the
// earlier index kept.
TEST(NamedexRace, ASymlinkPutOverTheTemporaryFileIsNeverFollowed) {
  const std::string user_bytes = users("Name");
  const Clean clean = clean_run(user_bytes);
  ASSERT_EQ(clean.r.status, 1);
  const std::string kOutside = "a file outside the board";
  const int end = for_every_instant([&](int k) {
    TempDir board, outside;
    write_file(outside / "victim", kOutside);
    write_file(board / "user.dat", user_bytes);
    write_file(board / "user.ndx", kOldIndex);
    const RaceRun run = run_racing(
        board, k, "ln -sf " + quoted(outside / "victim") + " user.ndx.link && mv -f user.ndx.link user.ndx.tmp");
    SCOPED_TRACE("before " + run.op + "\n" + run.r.out);
    EXPECT_EQ(read_file(outside / "victim"), kOutside);
    struct stat st {};
    EXPECT_EQ(::lstat((board / "user.ndx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "user.ndx is not a regular file";
    if (run.r.status == 1) {
      EXPECT_EQ(run.r.err, "");
      EXPECT_EQ(run.r.out, clean.r.out);
      EXPECT_EQ(read_file(board / "user.ndx"), clean.index);
    } else {
      EXPECT_EQ(run.r.status, 255);
      EXPECT_TRUE(ends_with(run.r.out, "Cannot create index file user.ndx\n") ||
                  ends_with(run.r.out, "Cannot write index file user.ndx\n"));
      // One line naming the temporary file, the one that was taken.
      EXPECT_EQ(run.r.err.rfind("namedex: user.ndx.tmp: ", 0), 0u) << run.r.err;
      EXPECT_EQ(std::count(run.r.err.begin(), run.r.err.end(), '\n'), 1) << run.r.err;
      EXPECT_EQ(read_file(board / "user.ndx"), kOldIndex);
    }
    return !run.op.empty();
  });
  EXPECT_GT(end, 10);
}

// Another user file renamed over user.dat at any instant: the run indexes
// the users of the file the name names once its lock is taken, the new one
// up to its lock, the one it locked afterwards (a run that rewrites the
// file would then have been refused).
TEST(NamedexRace, TheUsersIndexedAreThoseOfTheLockedFile) {
  const std::string old_users = users("Old"), new_users = users("New");
  const Clean before = clean_run(old_users), after = clean_run(new_users);
  int locked_at = 0;  // the operation that locks the user file: the run's first lock
  for_every_instant([&](int k) {
    TempDir board;
    write_file(board / "user.dat", old_users);
    write_file(board / "new.dat", new_users);
    const RaceRun run = run_racing(board, k, "mv -f new.dat user.dat");
    if (run.op == "lock" && locked_at == 0) locked_at = k;
    SCOPED_TRACE("before " + run.op);
    const bool swapped_first = run.op.empty() ? false : locked_at == 0 || k == locked_at;
    const Clean& want = swapped_first ? after : before;
    EXPECT_EQ(run.r.status, 1);
    EXPECT_EQ(run.r.out, want.r.out);
    EXPECT_EQ(read_file(board / "user.ndx"), want.index);
    return !run.op.empty();
  });
  EXPECT_GT(locked_at, 0);
}

// Another run tries to lock user.dat for rewriting at every instant: from
// the moment the run has locked it until user.ndx is in place, it is refused.
TEST(NamedexRace, TheUserFileStaysLockedUntilTheIndexIsInPlace) {
  const std::string user_bytes = users("Name");
  std::vector<bool> held;  // held[k - 1]: the probe before operation k was refused
  int renamed_at = 0;      // the operation that puts user.ndx in place
  for_every_instant([&](int k) {
    TempDir board;
    write_file(board / "user.dat", user_bytes);
    const RaceRun run = run_racing(board, k, quoted(PROGRAM_NAMEDEX_LOCK_PROBE) + " user.dat; echo $? > probe");
    EXPECT_EQ(run.r.status, 1);
    if (run.op.empty()) return false;
    const std::string probe = read_file(board / "probe");
    EXPECT_TRUE(probe == "0\n" || probe == "1\n") << probe;
    held.push_back(probe == "1\n");
    if (run.op == "rename") renamed_at = k;
    return true;
  });
  ASSERT_GT(renamed_at, 0);
  int first_held = 0;
  while (first_held < renamed_at && !held[size_t(first_held)]) ++first_held;
  EXPECT_LE(first_held, 3) << "the user file is locked first";
  for (int k = first_held + 1; k <= renamed_at; ++k) EXPECT_TRUE(held[size_t(k - 1)]) << "free before operation " << k;
}

}  // namespace
