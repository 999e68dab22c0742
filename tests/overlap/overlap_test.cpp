// Two runs at once: while another run (here the test) holds its lock on a
// file a program would rewrite, or would read while another rewrites it,
// the program says which file is in use, ends with its failure status and
// changes nothing on the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "common/le.h"
#include "platform/dos_file.h"
#include "tests/overlap/board_state.h"
#include "tests/support/user_builder.h"

namespace {

void lay_out(const std::string& root) {
  copy_sample_board(root);
  for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(root + "/" + dir);
  write_file(root + "/MSGS/NETMAIL/LREAD.DAT", "an earlier run's entries");
  write_file(root + "/SYS/user.ndx", "an earlier index");
  write_file(root + "/SYS/USER.DAT.tmp", "another run's half-written users");
}

struct Overlap {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* cwd;        // below the board's root
  const char* held;       // the file the other run holds, below the root
  DosLockKind kind;
  int status;
  const char* out_tail;   // how the run ends
};

TEST(Overlap, ASecondRunRefusesAndChangesNothing) {
  const std::vector<std::string> seed_args = {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"};
  const Overlap cases[] = {
      {"markseed/renewing", PROGRAM_MARKSEED, seed_args, "", "SYS/USER.DAT", kDosLockExclusive, 2,
       "\nUser.Dat file is in use: C:\\SYS\\USER.DAT\n"},
      {"markseed/indexing", PROGRAM_MARKSEED, seed_args, "", "SYS/USER.DAT", kDosLockShared, 2,
       "\nUser.Dat file is in use: C:\\SYS\\USER.DAT\n"},
      {"userfix/indexing", PROGRAM_USERFIX, {}, "SYS", "SYS/USER.DAT", kDosLockShared, 1,
       "\n\n USER.DAT file is in use\n\n"},
      {"userfix/converting", PROGRAM_USERFIX, {}, "SYS", "SYS/USER.DAT.tmp", kDosLockExclusive, 1,
       "\n\n USER.DAT file is in use\n\n"},
      {"namedex/renewing", PROGRAM_NAMEDEX, {"USER.DAT"}, "SYS", "SYS/USER.DAT", kDosLockExclusive, 2,
       "User file USER.DAT is in use\n"},
      {"namedex/indexing", PROGRAM_NAMEDEX, {"USER.DAT"}, "SYS", "SYS/user.ndx", kDosLockExclusive, 255,
       "Index file user.ndx is in use\n"},
      {"delve/listing", PROGRAM_DELVE, {"1"}, "", "FILES/UPLOADS/FILES.BBS", kDosLockShared, 3,
       "`C:\\FILES\\UPLOADS\\FILES.BBS' is in use\n"},
  };
  for (const Overlap& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    lay_out(d.path());
    const auto before = board_files(d.path());
    HeldLock other(d / c.held, c.kind);
    RunResult r = run_program(c.program, c.args,
                              RunOptions{d / c.cwd, {{"WREN_DRIVE_C", d.path()}, {"WREN", "C:\\BBS"}}, {}, "", false});
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(ends_with(r.out, c.out_tail)) << r.out;
    EXPECT_TRUE(board_files(d.path()) == before) << "the board changed";
  }
}

// Locks end with the run: the same runs go through once the other has ended.
TEST(Overlap, TheRunGoesThroughOnceTheOtherHasEnded) {
  TempDir d;
  lay_out(d.path());
  { HeldLock other(d / "SYS/USER.DAT", kDosLockExclusive); }
  RunResult r = run_program(PROGRAM_USERFIX, {}, RunOptions{d / "SYS", {{"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(file_exists(d / "SYS/USER.DAT.tmp"));  // the leftover was taken over
}

// An LREAD.DAT that is a symlink to a file outside the board is refused:
// the file it points to is untouched, the link stays, the other areas go on.
TEST(Overlap, ASymlinkedLreadOutsideTheBoardIsRefused) {
  TempDir d, outside;
  lay_out(d.path());
  write_file(outside / "precious", "not the board's");
  ::unlink((d / "MSGS/NETMAIL/LREAD.DAT").c_str());
  ASSERT_EQ(::symlink((outside / "precious").c_str(), (d / "MSGS/NETMAIL/LREAD.DAT").c_str()), 0);
  RunResult r = run_program(PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"},
                            RunOptions{d.path(), {{"WREN_DRIVE_C", d.path()}, {"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(read_file(outside / "precious"), "not the board's");
  struct stat st {};
  ASSERT_EQ(::lstat((d / "MSGS/NETMAIL/LREAD.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(read_file(d / "MSGS/CHAT/LREAD.DAT"), "");
}

// The other program run at the k-th file operation of the first
// (WREN_FAULT_RUN_AT), for every k: USERFIX puts a new USER.DAT under the
// name, MARKSEED renews identifiers in the file and names them in every
// LREAD.DAT. Whichever comes second works on what the first left, or is
// refused: the board ends consistent, every LREAD.DAT entry naming a user
// of the final USER.DAT, and no run works on a file the name no longer
// names.
TEST(Overlap, ARunRacingAnotherWorksOnTheFileTheNameNames) {
  const char* const dirs[] = {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"};
  struct Race {
    const char* name;
    const char* program;  // with the fault hook
    std::vector<std::string> args;
    const char* cwd;
    const char* other;  // the other run, in the board's root (WREN_DRIVE_C is the same)
  } races[] = {
      {"markseed, then userfix", PROGRAM_MARKSEED_FAULTY, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"}, "",
       "cd SYS && SOURCE_DATE_EPOCH=1800000000 " PROGRAM_USERFIX},
      {"userfix, then markseed", PROGRAM_USERFIX_FAULTY, {}, "SYS",
       PROGRAM_MARKSEED " 'C:\\SYS\\USER.DAT' 'C:\\SYS\\SYSMSG.DAT'"},
  };
  for (const Race& race : races) {
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE(std::string(race.name) + ", the other at operation " + std::to_string(k));
      TempDir d;
      copy_sample_board(d.path());
      for (const char* dir : dirs) make_dirs(d / dir);
      const std::string other = "cd '" + d.path() + "' && " + race.other + " >/dev/null 2>&1";
      RunResult r = run_program(race.program, race.args,
                                RunOptions{d / race.cwd,
                                           {{"WREN_DRIVE_C", d.path()},
                                            {"SOURCE_DATE_EPOCH", "1700000000"},
                                            {"WREN_FAULT_RUN_AT", std::to_string(k)},
                                            {"WREN_FAULT_RUN", other},
                                            {"WREN_FAULT_MARK", d / "fault.fired"}},
                                           {},
                                           "",
                                           false});
      EXPECT_LT(r.status, 128) << r.err;
      const std::string users = read_file(d / "SYS/USER.DAT");
      ASSERT_EQ(users.size() % kUsrSize, 0u);
      std::set<uint32_t> ids;
      for (size_t at = 0; at < users.size(); at += kUsrSize)
        ids.insert(le32(reinterpret_cast<const uint8_t*>(users.data()) + at + kUsrCallerId));
      for (const char* dir : dirs) {
        const std::string lread = read_file(d / dir + "/LREAD.DAT");
        EXPECT_EQ(lread.size() % 8, 0u) << dir;
        size_t strangers = 0;
        for (size_t at = 0; at + 8 <= lread.size(); at += 8)
          strangers += !ids.count(le32(reinterpret_cast<const uint8_t*>(lread.data()) + at));
        EXPECT_EQ(strangers, 0u) << dir << ": entries that name no user of USER.DAT";
      }
      if (!file_exists(d / "fault.fired")) break;
    }
    EXPECT_GT(k, 5) << race.name;
  }
}

}  // namespace
