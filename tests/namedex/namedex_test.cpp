// NAMEDEX as a sysop runs it: console output, user.ndx bytes, index content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CBT/cbtree.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "tests/support/bounded_run.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "CBT/cbcheck.h"
#include "tests/support/user_builder.h"

namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

// The user-name order, written out independently of the library: letters
// folded to upper case, bytes unsigned, a prefix before the longer key.
int upper_fold_cmp(const uint8_t* a, int alen, const uint8_t* b, int blen) {
  for (int i = 0; i < alen && i < blen; ++i) {
    int x = a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i];
    int y = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return alen == blen ? 0 : alen < blen ? -1 : 1;
}

bool key_less(const std::pair<std::string, int32_t>& a, const std::pair<std::string, int32_t>& b) {
  int r = upper_fold_cmp(reinterpret_cast<const uint8_t*>(a.first.data()), int(a.first.size()),
                         reinterpret_cast<const uint8_t*>(b.first.data()), int(b.first.size()));
  return r ? r < 0 : a.second < b.second;
}

struct Namedex {
  TempDir dir;
  RunResult run(const std::string& user_file_bytes, const std::vector<std::string>& args = {}) {
    write_file(dir / "user.dat", user_file_bytes);
    return run_program(PROGRAM_NAMEDEX, args, RunOptions{dir.path(), {}, {}, "", false});
  }
  std::string index() const { return read_file(dir / "user.ndx"); }
  std::string check() const { return check_tree_file(dir / "user.ndx", upper_fold_cmp, nullptr, {true, true}); }

  // Every (key, item) of user.ndx in walk order, through the library's read side.
  Entries walk() const {
    Entries out;
    EXPECT_EQ(cbinit(0, 0), 1);
    const int fold = cbkeyfold(CB_FOLD_UPPER);
    Tree* t = cbopen((dir / "user.ndx").c_str(), nullptr);
    EXPECT_NE(t, nullptr);
    if (t) {
      Item item = 0;
      for (int r = cbhead(t, &item); r == 1; r = cbnext(t, &item)) {
        char key[64];
        EXPECT_EQ(cbkey(t, key, sizeof key), 1);
        out.emplace_back(key, int32_t(item));
      }
      EXPECT_EQ(cbclose(t), 1);
    }
    EXPECT_EQ(cbexit(), 1);
    cbkeyfold(fold);
    return out;
  }
};

const char kDupLine[] = "context: inserting key into node, function: cbinsert\nduplicate key not allowed\n";

TEST(Namedex, ListsEveryUserAndRefusesEqualKeys) {
  Namedex nd;
  RunResult r = nd.run(user_file_bytes(std::vector<std::string>{
      "John Smith", "Mary Ann  Jones ", "Sysop", "Sysop  ", "JOHN SMITH", "", "", "Ann Lee"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string("User   0:                     John Smith |Smith, John|\n"
                               "User   1:               Mary Ann  Jones  |Jones, Mary Ann|\n"
                               "User   2:                          Sysop |Sysop|\n"
                               "User   3:                        Sysop   |Sysop  |\n") +
                       kDupLine + "\nName = |SMITH, JOHN|\n" +
                       "User   4:                     JOHN SMITH |SMITH, JOHN|\n"
                       "User   5:                                ||\n" +
                       kDupLine + "\nName = ||\n" +
                       "User   6:                                ||\n"
                       "User   7:                        Ann Lee |Lee, Ann|\n");
  // Items are n x 1024 whatever failed before; the first of two equal keys stays.
  EXPECT_EQ(nd.walk(), (Entries{{"", 5120},
                                {"Jones, Mary Ann", 1024},
                                {"Lee, Ann", 7168},
                                {"Smith, John", 0},
                                {"Sysop", 2048},
                                {"Sysop  ", 3072}}));
  EXPECT_EQ(nd.check(), "");
}

// Users are read and inserted a stretch at a time: refusals on either side
// of a stretch's end, and at the very last user, keep their place before
// their own User line.
TEST(Namedex, RefusalsKeepTheirPlaceInALongRun) {
  const std::set<int> repeats = {1023, 1024, 2047, 2048, 3071, 3099};
  std::vector<std::string> names;
  for (int i = 0; i < 3100; ++i) names.push_back(repeats.count(i) ? "Ann Lee5" : "Ann Lee" + std::to_string(i));
  Namedex nd;
  RunResult r = nd.run(user_file_bytes(names));
  std::string want;
  for (int i = 0; i < 3100; ++i) {
    const std::string key = "Lee" + std::string(repeats.count(i) ? "5" : std::to_string(i)) + ", Ann";
    if (repeats.count(i)) want += kDupLine + ("\nName = |" + key + "|\n");
    char line[128];
    std::snprintf(line, sizeof line, "User %3d: %30s |%s|\n", i, names[size_t(i)].c_str(), key.c_str());
    want += line;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(nd.walk().size(), 3100u - repeats.size());
  EXPECT_EQ(nd.check(), "");
}

TEST(Namedex, EmptyUserFileGivesEmptyIndex) {
  Namedex nd;
  RunResult r = nd.run("");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  std::string expected(512, '\0');
  expected[1] = 0x02;   // blksize 512
  expected[25] = 0x02;  // parity = blksize; root 0
  EXPECT_EQ(nd.index(), expected);
}

// Also past the first of the batches the file is read in, by either reader.
TEST(Namedex, TrailingPieceIsNoRecord) {
  for (int n : {2, 1500, 2500}) {
    SCOPED_TRACE(n);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("User" + std::to_string(i) + " Name");
    const std::string users = user_file_bytes(names);
    Namedex whole, cut;
    RunResult a = whole.run(users);
    RunResult b = cut.run(users + UserBuilder("Extra User").bytes().substr(0, 1023));
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(cut.index(), whole.index());
  }
}

// Two users in one leaf: block 0 the control record, block 1 the root leaf.
TEST(Namedex, OneLeafIndexBytes) {
  Namedex nd;
  ASSERT_EQ(nd.run(user_file_bytes(std::vector<std::string>{"John Smith", "Ann Lee"})).status, 1);

  std::string expected(1024, '\0');
  uint8_t* b = reinterpret_cast<uint8_t*>(&expected[0]);
  put_le16(b + 0, 512);  // blksize
  put_le32(b + 2, 1);    // root
  put_le32(b + 6, 1);    // last_blk
  put_le32(b + 10, 1);   // first_leaf
  put_le32(b + 14, 1);   // last_leaf
  put_le16(b + 22, 1);   // depth
  put_le16(b + 24, 512 ^ 1 ^ 1 ^ 1 ^ 1 ^ 1);  // parity
  uint8_t* leaf = b + 512;
  put_le32(leaf + 0, 0xFFFFFFFF);  // leaf
  put_le16(leaf + 12, 2);          // key_cnt
  put_le16(leaf + 14, 493);        // key_start
  put_le16(leaf + 16, 493);        // "Lee, Ann", record 1
  put_le16(leaf + 18, 8);
  put_le32(leaf + 20, 1024);
  put_le16(leaf + 24, 501);  // "Smith, John", record 0
  put_le16(leaf + 26, 11);
  put_le32(leaf + 28, 0);
  std::memcpy(leaf + 493, "Lee, AnnSmith, John", 19);
  EXPECT_EQ(nd.index(), expected);
}

TEST(Namedex, NameWithoutTerminatorEndsAtItsField) {
  Namedex nd;
  const std::string name = "Abcdefghijklmnopqr Stuvwxyzabcdefghi";  // 36 bytes
  ASSERT_EQ(name.size(), 36u);
  UserBuilder u(name);
  u.text(kUsrCity, kUsrCitySize, "Springfield");
  RunResult r = nd.run(user_file_bytes(std::vector<UserBuilder>{u, UserBuilder("Next One")}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "User   0: Abcdefghijklmnopqr Stuvwxyzabcdefghi |Stuvwxyzabcdefghi, Abcdefghijklmnopqr|\n"
            "User   1:                       Next One |One, Next|\n");
  EXPECT_EQ(nd.walk(), (Entries{{"One, Next", 1024}, {"Stuvwxyzabcdefghi, Abcdefghijklmnopqr", 0}}));
}

// A user-file path of 79 characters is taken; further arguments are ignored.
TEST(Namedex, UserFilePathOfAtMost79Characters) {
  Namedex nd;
  const std::string longest(79, 'u');
  write_file(nd.dir / longest, user_file_bytes(std::vector<std::string>{"John Smith"}));
  RunResult r = run_program(PROGRAM_NAMEDEX, {longest, "ignored"}, RunOptions{nd.dir.path(), {}, {}, "", false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "User   0:                     John Smith |Smith, John|\n");
}

// Another run's lock on a file, for as long as it lives.
struct HeldLock {
  int fd = -1;
  explicit HeldLock(const std::string& path) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(dos_lock(fd, kDosLockExclusive), 0) << path;
  }
  ~HeldLock() { close(fd); }
};

// Every way the run fails before the index is in place: its status, the
// message on standard output, one line on standard error naming the file
// that failed (as a host path) and why, and the board's files left exactly
// as they were (no index made, an existing one kept, nothing left behind).
TEST(Namedex, EachFailureIsSaidOnBothStreamsAndChangesNothing) {
  const std::string users = user_file_bytes(std::vector<std::string>{"John Smith"});
  const std::string too_long(80, 'u');
  TempDir outside;
  write_file(outside / "user.ndx", "another board's index");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out, err;  // err: "@" stands for the board directory
    std::function<void(const TempDir&)> lay_out = nullptr;
    const char* locked = nullptr;  // held by another run during the run
  };
  const std::vector<Case> cases = {
      {"no user file", {"missing.dat"}, 2, "Cannot open user file missing.dat\n",
       "namedex: missing.dat: No such file or directory\n"},
      {"no user.dat, no index", {}, 2, "Cannot open user file user.dat\n",
       "namedex: user.dat: No such file or directory\n",
       [](const TempDir& d) {
         remove((d / "user.dat").c_str());
         remove((d / "user.ndx").c_str());
       }},
      {"a drive path, named as a host path", {"C:\\SYS\\USER.DAT"}, 2, "Cannot open user file C:\\SYS\\USER.DAT\n",
       "namedex: @/SYS/USER.DAT: No such file or directory\n"},
      {"a user file that does not read", {"users"}, 2, "Error reading user file users\n",
       "namedex: users: Is a directory\n", [](const TempDir& d) { make_dirs(d / "users"); }},
      {"a path of 80 characters", {too_long}, 2,
       "User file path longer than 79 characters: " + too_long + "\n",
       "namedex: " + too_long + ": File name too long\n",
       [&](const TempDir& d) { write_file(d / too_long, users); }},
      {"the user file in use", {}, 2, "User file user.dat is in use\n",
       "namedex: user.dat: in use by another program\n", nullptr, "user.dat"},
      {"the index in use", {}, 255, "Index file user.ndx is in use\n",
       "namedex: user.ndx: in use by another program\n", nullptr, "user.ndx"},
      {"its temporary file in use", {}, 255, "Index file user.ndx is in use\n",
       "namedex: user.ndx.tmp: in use by another program\n",
       [](const TempDir& d) { write_file(d / "user.ndx.tmp", "another run's index"); }, "user.ndx.tmp"},
      {"a directory as the temporary file", {}, 255, "Cannot create index file user.ndx\n",
       "namedex: user.ndx.tmp: a directory is in the way of user.ndx.tmp (Is a directory)\n",
       [](const TempDir& d) { make_dirs(d / "user.ndx.tmp"); }},
      {"a directory as the index", {}, 255, "Cannot create index file user.ndx\n",
       "namedex: user.ndx: not a regular file (Is a directory)\n",
       [](const TempDir& d) {
         remove((d / "user.ndx").c_str());
         make_dirs(d / "user.ndx");
       }},
      {"the index a symlink out of its drive", {}, 255, "Cannot create index file user.ndx\n",
       "namedex: user.ndx: a symlink to " + outside / "user.ndx" + ", outside its drive\n",
       [&](const TempDir& d) {
         remove((d / "user.ndx").c_str());
         ASSERT_EQ(symlink((outside / "user.ndx").c_str(), (d / "user.ndx").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    write_file(d / "user.dat", users);
    write_file(d / "user.ndx", "the board's index");
    if (c.lay_out) c.lay_out(d);
    const auto before = read_tree(d.path());
    RunResult r;
    {
      std::unique_ptr<HeldLock> held(c.locked ? new HeldLock(d / c.locked) : nullptr);
      r = run_program(PROGRAM_NAMEDEX, c.args, RunOptions{d.path(), {{"WREN_DRIVE_C", d.path()}}, {}, "", false});
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    std::string err = c.err;
    if (err.find('@') != std::string::npos) err.replace(err.find('@'), 1, d.path());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(read_tree(d.path()), before);
  }
  EXPECT_EQ(read_file(outside / "user.ndx"), "another board's index");
}

// --help and --version, as the first argument only: the text on standard
// output, status 0, nothing read, locked or written (not even with the user
// file held by another run); a lost standard output is said and gives 3.
TEST(Namedex, HelpAndVersionTouchNothing) {
  const std::string usage =
      "usage: namedex [user-file]\n"
      "  Rebuilds the user-name index user.ndx in the current directory from\n"
      "  the user file (default user.dat) and lists every user.\n"
      "  --help     this text\n"
      "  --version  the version\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--help"}, usage},
      {{"--help", "USER.DAT"}, usage},
      {{"--version"}, "namedex (wrenutil) 2.37\n"},
  };
  TempDir d;
  write_file(d / "user.dat", user_file_bytes(std::vector<std::string>{"John Smith"}));
  write_file(d / "user.ndx", "the board's index");
  const auto before = read_tree(d.path());
  HeldLock held(d / "user.dat");
  for (const auto& [args, out] : cases) {
    SCOPED_TRACE(args[0]);
    RunResult r = run_program(PROGRAM_NAMEDEX, args, RunOptions{d.path(), {}, {}, "", false});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_tree(d.path()), before);
    const std::pair<bool, const char*> lost[] = {{true, "Bad file descriptor"}, {false, "Broken pipe"}};
    for (const auto& [closed, why] : lost) {
      RunResult l = run_without_stdout(PROGRAM_NAMEDEX, args, d.path(), closed);
      EXPECT_EQ(l.status, 3);
      EXPECT_EQ(l.err, std::string("namedex: standard output: ") + why + "\n");
    }
  }
  // Anywhere else, or spelled otherwise, it is a user file's path.
  for (const std::string arg : {"-h", "--help=1", "--versions"}) {
    RunResult r = run_program(PROGRAM_NAMEDEX, {arg}, RunOptions{d.path(), {}, {}, "", false});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Cannot open user file " + arg + "\n");
  }
}

// Runs NAMEDEX in `cwd` with its standard output on `out` (which the run
// takes over), SIGPIPE at its default; gives the exit status, or 128 + the
// signal that ended it.
int run_with_stdout(const std::string& cwd, int out) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    dup2(out, 1);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(PROGRAM_NAMEDEX, PROGRAM_NAMEDEX, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The listing is lost (`namedex | head -1` once head has gone, or a full
// disk), more of it than the output buffer holds: the index is rebuilt all
// the same, and the run ends with the status of a lost console.
TEST(Namedex, ALostListingStopsNothing) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("User" + std::to_string(i) + " Name");
  const std::string users = user_file_bytes(names);
  Namedex clean;
  ASSERT_EQ(clean.run(users).status, 1);
  const struct {
    const char* name;
    std::function<int()> out;
  } cases[] = {
      {"a pipe whose reader has gone",
       [] {
         int p[2];
         if (pipe(p) != 0) return -1;
         close(p[0]);
         return p[1];
       }},
      {"a full disk", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Namedex nd;
    write_file(nd.dir / "user.dat", users);
    write_file(nd.dir / "user.ndx", "the board's index");
    const int out = c.out();
    ASSERT_GE(out, 0);
    EXPECT_EQ(run_with_stdout(nd.dir.path(), out), 3);
    EXPECT_EQ(nd.index(), clean.index());
    EXPECT_FALSE(file_exists(nd.dir / "user.ndx.tmp"));
  }
}

// Random distinct names, some with the six characters between Z and a, in
// random and in key order: a sound tree holding exactly the expected entries.
class NamedexMany : public ::testing::TestWithParam<std::tuple<int, bool>> {};

std::vector<std::string> random_names(int n, std::mt19937& rng) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`'-";
  std::uniform_int_distribution<int> len(1, 16), ch(0, sizeof kChars - 2);
  std::set<std::string, bool (*)(const std::string&, const std::string&)> seen(
      [](const std::string& a, const std::string& b) {
        return upper_fold_cmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                              reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
      });
  std::vector<std::string> names;
  while (int(names.size()) < n) {
    std::string first, last;
    for (int i = len(rng); i > 0; --i) first += kChars[ch(rng)];
    for (int i = len(rng); i > 0; --i) last += kChars[ch(rng)];
    if (seen.insert(last + ", " + first).second) names.push_back(first + " " + last);
  }
  return names;
}

TEST_P(NamedexMany, IndexHoldsEveryUserInOrder) {
  const int n = std::get<0>(GetParam());
  const bool sorted = std::get<1>(GetParam());
  std::mt19937 rng(uint32_t(n * 2 + sorted));
  std::vector<std::string> names = random_names(n, rng);
  auto key_of = [](const std::string& name) {
    size_t sp = name.find(' ');
    return name.substr(sp + 1) + ", " + name.substr(0, sp);
  };
  if (sorted)
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return key_less({key_of(a), 0}, {key_of(b), 0});
    });

  Entries expected;
  for (int i = 0; i < n; ++i) expected.emplace_back(key_of(names[i]), i * 1024);
  std::sort(expected.begin(), expected.end(), key_less);
  // The User lines as printf writes them (counters past 999 widen the field).
  std::string listing;
  for (int i = 0; i < n; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "User %3d: %30s |%s|\n", i, names[i].c_str(), key_of(names[i]).c_str());
    listing += line;
  }

  Namedex nd;
  RunResult r = nd.run(user_file_bytes(names));
  ASSERT_EQ(r.status, 1);
  EXPECT_EQ(r.out, listing);
  TreeStats stats;
  EXPECT_EQ(check_tree_file(nd.dir / "user.ndx", upper_fold_cmp, &stats, {true, true}), "");
  EXPECT_EQ(stats.entries, n);
  EXPECT_EQ(nd.walk(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NamedexMany,
                         ::testing::Combine(::testing::Values(1, 30, 2048, 10000), ::testing::Bool()));

// Every file operation in turn fails once (NAMEDEX built with the fault
// hook): the run ends with a status of its own, never a crash, and a run
// that says 1 either reported the failure or wrote the whole index.
TEST(Namedex, EachFailedFileOperationIsReported) {
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("User" + std::to_string(i) + " Name" + std::to_string(i * 7));
  const std::string users = user_file_bytes(names);
  Namedex clean;
  ASSERT_EQ(clean.run(users).status, 1);
  const Entries complete = clean.walk();

  bool saw_shutdown_failure = false;
  for (int k = 1;; ++k) {
    Namedex nd;
    write_file(nd.dir / "user.dat", users);
    RunResult r = run_program(PROGRAM_NAMEDEX_FAULTY, {},
                              RunOptions{nd.dir.path(),
                                         {{"WREN_FAULT_AT", std::to_string(k)}, {"WREN_FAULT_MARK", nd.dir / "hit"}},
                                         {"WREN_FAULT_ALLOC_AT"}, "", false});
    const bool hit = file_exists(nd.dir / "hit");
    if (!hit) {
      EXPECT_EQ(r.status, 1) << "k=" << k;
      break;  // past the run's last operation
    }
    ASSERT_TRUE(r.status == 1 || r.status == 2 || r.status == 255) << "k=" << k << " status " << r.status;
    if (r.status == 255) saw_shutdown_failure = true;
    if (r.status == 1) {
      EXPECT_EQ(r.out.find("context: "), std::string::npos) << "k=" << k;
      EXPECT_EQ(nd.check(), "") << "k=" << k;
      EXPECT_EQ(nd.walk(), complete) << "k=" << k;
    }
  }
  EXPECT_TRUE(saw_shutdown_failure);
}

}  // namespace
