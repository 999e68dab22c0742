// USERFIX on small user files: the exact bytes of the new USER.DAT, the
// console, and what is left on disk after every kind of failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "common/le.h"
#include "formats/user_record.h"
#include "tests/overlap/board_state.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/tools.h"
#include "tests/support/user_builder.h"

namespace {

constexpr uint32_t kNow = 1700000000;  // the run's clock; 1700000000 % 127 = 98
const std::string kNowText = "1700000000";

// `args` for a program that runs userfix.
RunResult run_userfix(const TempDir& dir, std::map<std::string, std::string> env = {},
                      const char* program = PROGRAM_USERFIX, const std::vector<std::string>& args = {}) {
  env.emplace("SOURCE_DATE_EPOCH", kNowText);
  std::vector<std::string> unset;
  for (const char* v : {"WREN_SCRAMBLE_MODULUS", "WREN_FAULT_AT", "WREN_FAULT_MARK"})
    if (!env.count(v)) unset.push_back(v);
  return run_program(program, args, RunOptions{dir.path(), env, unset, "", false});
}

// The User line of a name as the console shows it.
std::string user_line(const std::string& name) {
  return "\nUser: " + name + std::string(name.size() < 36 ? 36 - name.size() : 0, ' ');
}

// A previous-form record with every byte set, so that fields USERFIX does
// not own are seen to travel unchanged; `pwd` is laid over the pattern as
// given (include its terminator).
UserBuilder old_user(const std::string& name, int32_t fudate, uint32_t caller_id,
                     const std::string& pwd) {
  UserBuilder u;
  for (size_t i = 0; i < kUsrSize; ++i) u.rec[i] = uint8_t(0x40 + i % 61);
  u.text(kUsrName, kUsrNameSize, name);
  std::memcpy(u.rec + kUsrPwd, pwd.data(), std::min(pwd.size(), kUsrPwdSize));
  u.set32(kUsrFudate, uint32_t(fudate)).set32(kUsrCallerId, caller_id);
  return u;
}

// What the conversion makes of `u` when it lacks the marker: the given pwd
// field, fudate and caller_id, a cleared external-program block, the marker.
std::string converted(UserBuilder u, int32_t fudate, uint32_t caller_id, const std::string& pwd16) {
  std::memcpy(u.rec + kUsrPwd, pwd16.data(), kUsrPwdSize);
  u.set32(kUsrFudate, uint32_t(fudate)).set32(kUsrCallerId, caller_id);
  u.fill(kUsrExternId, kUsrSize - kUsrExternId, 0).wren_marker();
  return u.bytes();
}

// 16 pwd bytes: the given text, then the bytes of old_user's pattern.
std::string pwd_field(const UserBuilder& original, const std::string& head) {
  std::string f(reinterpret_cast<const char*>(original.rec + kUsrPwd), kUsrPwdSize);
  f.replace(0, head.size(), head);
  f[14] = '\0';
  return f;
}

TEST(Userfix, EmptyUserFileGivesEmptyNewFile) {
  TempDir d;
  write_file(d / "USER.DAT", "");
  RunResult r = run_userfix(d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\nDone!\n");
  EXPECT_TRUE(file_exists(d / "USER.DAT"));
  EXPECT_EQ(read_file(d / "USER.DAT"), "");
  EXPECT_FALSE(file_exists(d / "USER.OLD"));
}

TEST(Userfix, FillsStampsAndIdentifiersInRecordOrder) {
  // Empty passwords: only byte 14 of pwd changes.
  const std::string none(1, '\0');
  UserBuilder a = old_user("Ann Archer", 0, 0, none);
  UserBuilder b = old_user("Bob Baker", 5000, 0, none);
  UserBuilder c = old_user("Cy Cole", 0, 77, none);
  UserBuilder e = old_user("Di Dale", 0, 0, none);
  TempDir d;
  write_file(d / "USER.DAT", user_file_bytes({a, b, c, e}));
  RunResult r = run_userfix(d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, user_line("Ann Archer") + user_line("Bob Baker") + user_line("Cy Cole") +
                       user_line("Di Dale") + "\nDone!\n");
  EXPECT_EQ(read_file(d / "USER.DAT"),
            converted(a, kNow, kNow, pwd_field(a, "")) + converted(b, 5000, 5000, pwd_field(b, "")) +
                converted(c, kNow + 1, 77, pwd_field(c, "")) +
                converted(e, kNow + 2, kNow + 2, pwd_field(e, "")));
  EXPECT_FALSE(file_exists(d / "USER.OLD"));
}

struct ScrambleCase {
  const char* what;
  std::string clear;  // as stored in the 16-byte field (cut there)
  int32_t fudate;
  std::string scrambled;  // the head of the new field; byte 14 is 0 regardless
};

TEST(Userfix, ScramblesPasswordsWithTheDefaultModulus) {
  const ScrambleCase cases[] = {
      {"k = 0 upper-cases and adds the position", std::string("abc\0", 4), 127 * 1000, std::string("ACE\0", 4)},
      {"k = 5", std::string("abc\0", 4), 127 * 1000 + 5, std::string("FHJ\0", 4)},
      {"negative stamp, k = -3", std::string("abc\0", 4), -3, std::string(">@B\0", 4)},
      {"only a to z are upper-cased", std::string("a1Z\0", 4), 127, std::string("A2\\\0", 4)},
      {"kept to 8 bits", std::string("\xF0\x01\0", 3), 126, std::string("n\x80\0", 3)},
      {"15 characters keep 14", "abcdefghijklmno", 254, "ACEGIKMOQSUWY["},
      {"16 characters without terminator", "abcdefghijklmnop", 254, "ACEGIKMOQSUWY["},
      {"stamp filled first, then scrambled with it (98)", std::string("a\0", 2), 0,
       std::string("\xA3\0", 2)},
  };
  std::vector<UserBuilder> users;
  std::string expected;
  for (const ScrambleCase& c : cases) {
    UserBuilder u = old_user(c.what, c.fudate, 1, c.clear);
    users.push_back(u);
    expected += converted(u, c.fudate ? c.fudate : int32_t(kNow), 1, pwd_field(u, c.scrambled));
  }
  TempDir d;
  write_file(d / "USER.DAT", user_file_bytes(users));
  RunResult r = run_userfix(d);
  ASSERT_EQ(r.status, 0);
  std::string got = read_file(d / "USER.DAT");
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(got.substr(i * kUsrSize, kUsrSize), expected.substr(i * kUsrSize, kUsrSize)) << cases[i].what;
  EXPECT_EQ(r.out.find("abc"), std::string::npos);  // no password on the console
}

TEST(Userfix, ModulusFromTheEnvironment) {
  UserBuilder u = old_user("Eve", 1003, 1, std::string("abc\0", 4));
  TempDir d;
  write_file(d / "USER.DAT", u.bytes());
  RunResult r = run_userfix(d, {{"WREN_SCRAMBLE_MODULUS", "10"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(read_file(d / "USER.DAT"), converted(u, 1003, 1, pwd_field(u, std::string("DFH\0", 4))));
}

TEST(Userfix, RefusesABadModulusBeforeTouchingAFile) {
  const std::string original = old_user("Eve", 1003, 1, "abc").bytes();
  for (const char* bad : {"0", "128", "-5", "12x", " 12", "", "abc", "99999999999999999999"}) {
    TempDir d;
    write_file(d / "USER.DAT", original);
    RunResult r = run_userfix(d, {{"WREN_SCRAMBLE_MODULUS", bad}});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.out, "\n\n WREN_SCRAMBLE_MODULUS must be a number from 1 to 127\n\n") << bad;
    EXPECT_EQ(read_file(d / "USER.DAT"), original) << bad;
    EXPECT_FALSE(file_exists(d / "USER.OLD")) << bad;
  }
  for (const char* good : {"1", "127"}) {
    TempDir d;
    write_file(d / "USER.DAT", original);
    EXPECT_EQ(run_userfix(d, {{"WREN_SCRAMBLE_MODULUS", good}}).status, 0) << good;
  }
}

TEST(Userfix, MarkedRecordKeepsPasswordAndExternalBlock) {
  // Converted before: its password is already scrambled and must not be
  // scrambled again; stamp and identifier are still filled.
  UserBuilder done = old_user("Fay Ford", 0, 0, std::string("ACE\0", 4));
  done.wren_marker();
  UserBuilder filled = done;
  filled.set32(kUsrFudate, kNow).set32(kUsrCallerId, kNow);
  TempDir d;
  write_file(d / "USER.DAT", done.bytes());
  ASSERT_EQ(run_userfix(d).status, 0);
  EXPECT_EQ(read_file(d / "USER.DAT"), filled.bytes());
}

TEST(Userfix, MarkerCountsOnlyInFileOrder) {
  for (const char* near : {"NERW", "WREn", "WRE"}) {
    UserBuilder u = old_user("Gus Grey", 127, 9, std::string("abc\0", 4));
    u.text(kUsrWrenId, kUsrWrenIdSize, near);
    TempDir d;
    write_file(d / "USER.DAT", u.bytes());
    ASSERT_EQ(run_userfix(d).status, 0) << near;
    EXPECT_EQ(read_file(d / "USER.DAT"), converted(u, 127, 9, pwd_field(u, std::string("ACE\0", 4)))) << near;
  }
}

// A size that is not a multiple of the record size is damage: reported,
// and the file left exactly as it was.
TEST(Userfix, TrailingPieceIsReportedAndNothingChanges) {
  UserBuilder a = old_user("Ann", 127, 1, std::string(1, '\0'));
  UserBuilder b = old_user("Bob", 127, 2, std::string(1, '\0'));
  const std::string damaged = user_file_bytes({a, b}) + std::string(1023, 'x');
  TempDir d;
  write_file(d / "USER.DAT", damaged);
  RunResult r = run_userfix(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n USER.DAT ends in a piece shorter than a record; nothing was converted\n\n");
  EXPECT_EQ(read_file(d / "USER.DAT"), damaged);
  EXPECT_FALSE(file_exists(d / "USER.DAT.tmp"));
}

TEST(Userfix, NameWithoutTerminatorShowsItsThirtySixBytes) {
  const std::string full(36, 'N');
  UserBuilder u = old_user(full, 127, 1, std::string(1, '\0'));  // city follows with pattern bytes
  TempDir d;
  write_file(d / "USER.DAT", u.bytes());
  RunResult r = run_userfix(d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\nUser: " + full + "\nDone!\n");
}

TEST(Userfix, MissingUserFileLeavesUserOldAlone) {
  // An interrupted run: USER.OLD is the only copy.
  const std::string only_copy = old_user("Ann", 127, 1, "abc").bytes();
  TempDir d;
  write_file(d / "USER.OLD", only_copy);
  RunResult r = run_userfix(d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n\n No USER.DAT file: USER.OLD holds the complete user data; restore it first\n\n");
  EXPECT_EQ(read_file(d / "USER.OLD"), only_copy);
  EXPECT_FALSE(file_exists(d / "USER.DAT"));
}

// USER.OLD beside a USER.DAT may be the only complete copy an interrupted
// run of an earlier version left (its USER.DAT then cut short): never
// deleted. The converted file keeps the stored name of the old one.
TEST(Userfix, EarlierUserOldIsLeftAlone) {
  UserBuilder u = old_user("Ann", 127, 1, std::string(1, '\0'));
  TempDir d;
  write_file(d / "USER.OLD", "stale");
  write_file(d / "user.dat", u.bytes());  // names match without regard to case
  ASSERT_EQ(run_userfix(d).status, 0);
  EXPECT_EQ(read_file(d / "user.dat"), converted(u, 127, 1, pwd_field(u, "")));
  EXPECT_EQ(read_file(d / "USER.OLD"), "stale");
  EXPECT_FALSE(file_exists(d / "user.dat.tmp") || file_exists(d / "USER.DAT.tmp"));
}

// Fails each file operation in turn. Whatever fails, USER.DAT is whole: a
// failed run exits 1 and leaves the original bytes, a run that reports
// success leaves the whole converted file; USER.OLD is never touched.
TEST(Userfix, EveryFailedOperationKeepsACompleteCopy) {
  UserBuilder a = old_user("Ann", 127, 1, std::string("abc\0", 4));
  UserBuilder b = old_user("Bob", 254, 2, std::string("xyz\0", 4));
  const std::string original = user_file_bytes({a, b});
  const std::string result =
      converted(a, 127, 1, pwd_field(a, std::string("ACE\0", 4))) + converted(b, 254, 2, pwd_field(b, std::string("XZ\\\0", 4)));
  std::set<std::string> messages;
  for (int k = 1;; ++k) {
    TempDir d;
    write_file(d / "USER.DAT", original);
    write_file(d / "USER.OLD", "stale");
    const std::string mark = d / "fault.fired";
    RunResult r = run_userfix(d, {{"WREN_FAULT_AT", std::to_string(k)}, {"WREN_FAULT_MARK", mark}},
                              PROGRAM_USERFIX_FAULTY);
    if (!file_exists(mark)) {
      // Past the last operation: the plain run.
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(d / "USER.DAT"), result);
      EXPECT_GT(k, 8);
      break;
    }
    SCOPED_TRACE("fault at operation " + std::to_string(k));
    if (r.status == 0) {
      EXPECT_EQ(read_file(d / "USER.DAT"), result);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    // A failed sync of the directory comes after the rename: the converted
    // file is in place, reported as not yet safe, and the run says so.
    const bool replaced = read_file(mark) == "syncdir";
    EXPECT_EQ(read_file(d / "USER.DAT"), replaced ? result : original) << r.out;
    if (replaced) {
      EXPECT_EQ(r.err, "userfix: USER.DAT: Input/output error\nuserfix: USER.DAT: already replaced by this run\n");
    }
    EXPECT_EQ(read_file(d / "USER.OLD"), "stale");
    EXPECT_EQ(r.out.find("Done!"), std::string::npos);
    messages.insert(r.out.substr(r.out.rfind("\n\n Failed")));
  }
  EXPECT_TRUE(messages.count("\n\n Failed to write new USER.DAT file\n\n"));
  EXPECT_TRUE(messages.count("\n\n Failed to open new USER.DAT file\n\n"));
  EXPECT_TRUE(messages.count("\n\n Failed to read old USER.DAT file\n\n"));
}

// What a plain run makes of a user file.
std::string converted_file(const std::string& bytes) {
  TempDir d;
  write_file(d / "USER.DAT", bytes);
  EXPECT_EQ(run_userfix(d).status, 0);
  return read_file(d / "USER.DAT");
}

// Another file put under the name USER.DAT (a shell's mv, which takes no
// lock) at the k-th file operation, for every k. Until USERFIX holds its
// lock on USER.DAT that file is the one converted; from then on the file
// locked is the one read and converted, whatever the name names meanwhile,
// until the new file takes the name.
TEST(Userfix, ConvertsTheFileItHoldsLocked) {
  const std::string original =
      user_file_bytes({old_user("Ann", 127, 1, std::string("abc\0", 4)), old_user("Bob", 254, 2, "xyz")});
  const std::string moved_in = old_user("Cy", 381, 3, std::string("pqr\0", 4)).bytes();
  const std::string from_original = converted_file(original), from_moved_in = converted_file(moved_in);
  bool locked = false, renamed = false;  // by an operation before the k-th
  int k = 1;
  for (;; ++k) {
    SCOPED_TRACE("moved in at operation " + std::to_string(k));
    TempDir d;
    write_file(d / "USER.DAT", original);
    write_file(d / "USER.NEW", moved_in);
    const std::string mark = d / "fault.fired";
    RunResult r = run_userfix(d,
                              {{"WREN_FAULT_RUN_AT", std::to_string(k)},
                               {"WREN_FAULT_RUN", "mv USER.NEW USER.DAT"},
                               {"WREN_FAULT_MARK", mark}},
                              PROGRAM_USERFIX_FAULTY);
    if (!file_exists(mark)) break;
    const std::string op = read_file(mark);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string& want = !locked ? from_moved_in : !renamed ? from_original : moved_in;
    EXPECT_TRUE(read_file(d / "USER.DAT") == want) << "before a " << op << ": locked " << locked << ", renamed " << renamed;
    locked = locked || op == "lock";
    renamed = renamed || op == "rename";
  }
  EXPECT_TRUE(renamed);
  EXPECT_GT(k, 6);
}

// The converted USER.DAT keeps its owner, group and mode. One that cannot
// be opened for writing, and so cannot be locked, and a symlink to a file
// outside the drive are refused, changing nothing; a symlink to a file on
// the drive is followed: its target is converted and the link stays.
TEST(Userfix, KeepsOwnerAndModeFollowsLinksOnTheDriveAndRefusesTheRest) {
  constexpr uid_t kOther = 1000;  // another user, who owns the board
  const std::string original = user_file_bytes({old_user("Ann", 127, 1, std::string("abc\0", 4))});
  const std::string result = converted_file(original);
  const bool root = ::geteuid() == 0;
  TempDir outside;
  const std::string away = outside / "USER.DAT";
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> lay_out;
    bool as_other;      // run as kOther, who owns everything (when the test runs as root)
    std::string data;   // the file that holds the user data, from the run's directory
    bool converted;
    unsigned mode;
    uid_t owner;        // when the test runs as root
    std::string err;    // standard error
  } cases[] = {
      {"another user's, 0660",
       [&](const TempDir& d) {
         write_file(d / "USER.DAT", original);
         ::chmod((d / "USER.DAT").c_str(), 0660);
         if (root) {
           EXPECT_EQ(::chown((d / "USER.DAT").c_str(), kOther, kOther), 0);
         }
       },
       false, "USER.DAT", true, 0660, root ? kOther : ::geteuid(), ""},
      {"read-only",
       [&](const TempDir& d) {
         write_file(d / "USER.DAT", original);
         ::chmod((d / "USER.DAT").c_str(), 0444);
       },
       true, "USER.DAT", false, 0444, root ? kOther : ::geteuid(),
       "userfix: USER.DAT: cannot be opened for writing, so cannot be locked (Permission denied)\n"},
      {"a symlink on the drive",
       [&](const TempDir& d) {
         write_file(d / "data/USER.DAT", original);
         ::chmod((d / "data/USER.DAT").c_str(), 0640);
         EXPECT_EQ(::symlink("data/USER.DAT", (d / "USER.DAT").c_str()), 0);
       },
       false, "data/USER.DAT", true, 0640, ::geteuid(), ""},
      {"a symlink outside the drive",
       [&](const TempDir& d) {
         write_file(away, original);
         ::chmod(away.c_str(), 0644);
         EXPECT_EQ(::symlink(away.c_str(), (d / "USER.DAT").c_str()), 0);
       },
       false, away, false, 0644, ::geteuid(),
       "userfix: USER.DAT: a symlink to " + away + ", outside its drive\n"},
  };
  const std::string no_setpriv = missing_tool(SETPRIV_COMMAND, "setpriv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    c.lay_out(d);
    struct stat before {};
    ASSERT_EQ(::lstat((d / "USER.DAT").c_str(), &before), 0);
    RunResult r;
    if (c.as_other && root) {
      if (!no_setpriv.empty()) {
        ADD_FAILURE() << no_setpriv;
        continue;
      }
      for (const auto& e : std::filesystem::recursive_directory_iterator(d.path()))
        EXPECT_EQ(::lchown(e.path().c_str(), kOther, kOther), 0);
      EXPECT_EQ(::chown(d.path().c_str(), kOther, kOther), 0);
      r = run_userfix(d, {}, SETPRIV_COMMAND, {"--reuid=1000", "--regid=1000", "--clear-groups", PROGRAM_USERFIX});
    } else {
      r = run_userfix(d);
    }
    EXPECT_EQ(r.status, c.converted ? 0 : 1);
    EXPECT_EQ(r.out, c.converted ? "\nUser: Ann" + std::string(33, ' ') + "\nDone!\n"
                                 : "\n\n Failed to open new USER.DAT file\n\n");
    EXPECT_EQ(r.err, c.err);
    const std::string data = c.data[0] == '/' ? c.data : d / c.data;
    EXPECT_TRUE(read_file(data) == (c.converted ? result : original)) << data;
    struct stat after {}, now {};
    ASSERT_EQ(::stat(data.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, root && c.owner == kOther ? kOther : ::getegid());
    ASSERT_EQ(::lstat((d / "USER.DAT").c_str(), &now), 0);
    EXPECT_EQ(S_ISLNK(now.st_mode), S_ISLNK(before.st_mode)) << "a link stays a link";
    EXPECT_FALSE(file_exists(d / "USER.DAT.tmp") || file_exists(d / "data/USER.DAT.tmp"));
  }
}

// Every failure before the conversion: its message on standard output, the
// file that failed and why on standard error, exit 1, and the directory as
// it was (bytes and modification times). Run as the user who owns the
// directory, for one that user cannot write.
TEST(Userfix, FailuresNameTheFileThatFailedAndChangeNothing) {
  const std::string users = user_file_bytes({old_user("Ann", 127, 1, std::string(1, '\0'))});
  const std::string in_use = "\n\n USER.DAT file is in use\n\n";
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> lay_out;
    const char* held;  // held by another program ("": none)
    std::string out, err;
  } cases[] = {
      {"no USER.DAT", [](const TempDir&) {}, "", "\n\n Failed to open old USER.DAT file\n\n",
       "userfix: USER.DAT: No such file or directory\n"},
      {"USER.OLD alone", [](const TempDir& d) { write_file(d / "USER.OLD", "the only copy"); }, "",
       "\n\n No USER.DAT file: USER.OLD holds the complete user data; restore it first\n\n",
       "userfix: USER.DAT: No such file or directory\n"},
      {"USER.DAT held", [&](const TempDir& d) { write_file(d / "USER.DAT", users); }, "USER.DAT", in_use,
       "userfix: USER.DAT: in use by another program\n"},
      {"another run's USER.DAT.tmp",
       [&](const TempDir& d) {
         write_file(d / "USER.DAT", users);
         write_file(d / "USER.DAT.tmp", "half written");
       },
       "USER.DAT.tmp", in_use, "userfix: USER.DAT.tmp: in use by another program\n"},
      {"a directory it cannot write",
       [&](const TempDir& d) {
         write_file(d / "USER.DAT", users);
         ::chmod(d.path().c_str(), 0555);
       },
       "", "\n\n Failed to open new USER.DAT file\n\n", "userfix: USER.DAT.tmp: Permission denied\n"},
      {"a piece shorter than a record", [&](const TempDir& d) { write_file(d / "USER.DAT", users + "cut"); }, "",
       "\n\n USER.DAT ends in a piece shorter than a record; nothing was converted\n\n",
       "userfix: USER.DAT: 1027 bytes, not a whole number of 1024-byte records\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const auto [before, r] = run_case(
        d.path(), [](const std::string&) {}, [&](const std::string& root) {
          c.lay_out(d);
          age_files(root);
        }, c.held,
        kDosLockExclusive, [&] {
          return run_as_owner(d.path(), SETPRIV_COMMAND, PROGRAM_USERFIX, {},
                              RunOptions{d.path(), {{"SOURCE_DATE_EPOCH", kNowText}}, {}, "", false});
        });
    ::chmod(d.path().c_str(), 0700);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(board_state(d.path()) == before) << "a file changed";
  }
}

}  // namespace
