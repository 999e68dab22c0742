// MARKSEED on small boards: the exact bytes of every LREAD.DAT and of the
// user file afterwards, the console, and the failures it must report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "common/le.h"
#include "formats/user_record.h"
#include "tests/overlap/board_state.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/op_trace.h"
#include "testkit/user_builder.h"

namespace {

// Given to MARKSEED as its clock. The first identifier it hands out is one above this, which is
// why the expected values start at kStart + 1.
constexpr uint32_t kStart = 1700000000;

// A board under a scratch directory that DOS sees as drive C:. The user
// file and SysMsg.Dat lie in C:\SYS\, area directories under C:\MSGS\.
struct Board {
  // Tests fill users and areas in memory first; run() puts them on disk when it is first called.
  // Changes made to them after that do not reach the files.
  TempDir root;
  std::vector<UserBuilder> users;
  std::string areas;  // SysMsg.Dat bytes

  // An area whose directory is C:\MSGS\<dir>\ (created on disk).
  void area(uint16_t number, const std::string& dir) {
    make_dirs(root / ("MSGS/" + dir));
    areas += MareaBuilder("Area " + dir, number, number).text(kMtPath, "C:\\MSGS\\" + dir + "\\").bytes();
  }
  // The returned reference is for chaining lastread calls. Do not keep it, since adding another
  // user may move the vector's elements.
  UserBuilder& user(const std::string& name, uint32_t caller_id) {
    users.push_back(UserBuilder(name));
    // The city is filled with letters so that a name without a NUL would visibly run on into it.
    // The fudate gives the whole-file comparison a nonzero value beside the caller_id, which would
    // show a write that strayed.
    users.back().fill(kUsrCity, kUsrCitySize, 'c').set32(kUsrFudate, 1234).set32(kUsrCallerId, caller_id);
    return users.back();
  }
  std::string lread(const std::string& dir) const { return root / ("MSGS/" + dir + "/LREAD.DAT"); }
  std::string user_file() const { return root / "SYS/USER.DAT"; }

  // The files written, and how a run on them is made.
  RunOptions options(uint32_t now, std::map<std::string, std::string> env = {}) {
    if (!file_exists(user_file())) write_file(user_file(), user_file_bytes(users));
    if (!file_exists(root / "SYS/SysMsg.Dat")) write_file(root / "SYS/SysMsg.Dat", areas);
    env["SOURCE_DATE_EPOCH"] = std::to_string(now);
    env["WREN_DRIVE_C"] = root.path();
    std::vector<std::string> unset;
    for (const char* v : {"WREN_FAULT_AT", "WREN_FAULT_MARK"})
      if (!env.count(v)) unset.push_back(v);
    return RunOptions{root.path(), env, unset, "", false};
  }
  static std::vector<std::string> args() { return {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"}; }
  RunResult run(uint32_t now = kStart, const char* program = PROGRAM_MARKSEED,
                std::map<std::string, std::string> env = {}) {
    return run_program(program, args(), options(now, env));
  }
};

// One eight-byte LREAD.DAT entry: the identifier in four bytes, then the same value twice in two
// bytes each, low bytes first. For kStart + 1 and 10 the bytes are 01 F1 53 65 0A 00 0A 00.
std::string entry(uint32_t caller_id, uint16_t value) {
  uint8_t e[8];
  put_le32(e, caller_id);
  put_le16(e + 4, value);
  put_le16(e + 6, value);
  return std::string(reinterpret_cast<const char*>(e), sizeof e);
}

std::string updating(const std::string& dir, int number) {
  return "\nUpdating C:\\MSGS\\" + dir + "\\ Area: " + std::to_string(number) + "\n";
}

// The carriage return puts each name over the one before it on the console, and the spaces up to
// 40 wipe out a longer earlier name. "Ann" is followed by 37 of them.
std::string user_line(const std::string& name) {
  return "\r" + name + std::string(name.size() < 40 ? 40 - name.size() : 0, ' ');
}

// The user file as it should be after the run: the records given with the
// caller_ids given, every other byte as before.
std::string users_with_ids(std::vector<UserBuilder> users, const std::vector<uint32_t>& ids) {
  // The vector is a copy, so the board keeps its original records for later comparisons. There
  // must be at least one identifier per user.
  for (size_t i = 0; i < users.size(); ++i) users[i].set32(kUsrCallerId, ids[i]);
  return user_file_bytes(users);
}

TEST(Markseed, UsageAndMissingFiles) {
  const std::string usage =
      "\n\nMARKSEED.EXE creates the Wren 1.20 LREAD.DAT files in each message\n"
      "area. To run you need to give it the path to your user file and message\n"
      "area definition file.\n\nExample:\n\tMARKSEED C:\\Wren\\User.Dat C:\\System\\Sysmsg.Dat\n";
  TempDir d;
  // Two empty files are enough for a successful run: no areas and no users means no output and
  // status 0.
  write_file(d / "U.DAT", "");
  write_file(d / "M.DAT", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{}, 1, usage},
      {{"U.DAT"}, 1, usage},
      {{"U.DAT", "NONE.DAT"}, 2, "\nCouldn't find SYSMSG.Dat file: NONE.DAT\n"},
      {{"NONE.DAT", "M.DAT"}, 2, "\nCouldn't find User.Dat file: NONE.DAT\n"},
      {{"U.DAT", "M.DAT", "extra"}, 0, ""},
  };
  // The file cases each have only one file missing, so they do not fix which one is reported when
  // both are. The last case shows that a third argument is ignored.
  for (const Case& c : cases) {
    RunResult r = run_program(PROGRAM_MARKSEED, c.args, RunOptions{d.path(), {}, {}, "", false});
    EXPECT_EQ(r.status, c.status) << c.args.size();
    EXPECT_EQ(r.out, c.out) << c.args.size();
  }
}

TEST(Markseed, WritesOneEntryPerNonzeroValueAndRenumbersUsers) {
  Board b;
  b.area(1, "ONE");
  // No directory: skipped, but its trailing parts are stepped over.
  b.areas += MareaBuilder("Nowhere", 2, 2).text(kMtTitle, "No path").text(kMtApplication, "app").bytes();
  b.area(7, "SEVEN");
  b.area(255, "LAST");
  b.area(9, "EMPTY");  // nobody has read anything here
  // The zero for area 9 counts as nothing read. 0xFFFF is the largest value and must pass through
  // unchanged.
  b.user("Ann Archer", 0).lastread(1, 10).lastread(7, 70).lastread(255, 0xFFFF).lastread(9, 0);
  // The value for area 2 goes nowhere, because that area has no directory.
  b.user("Bob Baker", 100).lastread(1, 0).lastread(7, 5).lastread(2, 99);
  b.user("Cy Cole", 5);
  // An area without a nonzero value must leave an existing LREAD.DAT alone, so the file may not be
  // emptied before the first entry is known.
  write_file(b.lread("EMPTY"), "left as it was");
  RunResult r = b.run();
  EXPECT_EQ(r.status, 0);
  // Areas come in file order, not by number: 255 before 9. EMPTY still gets its heading, with no
  // user after it.
  EXPECT_EQ(r.out, updating("ONE", 1) + user_line("Ann Archer") + updating("SEVEN", 7) +
                       user_line("Ann Archer") + user_line("Bob Baker") + updating("LAST", 255) +
                       user_line("Ann Archer") + updating("EMPTY", 9));
  EXPECT_EQ(read_file(b.lread("ONE")), entry(kStart + 1, 10));
  EXPECT_EQ(read_file(b.lread("SEVEN")), entry(kStart + 1, 70) + entry(kStart + 2, 5));
  EXPECT_EQ(read_file(b.lread("LAST")), entry(kStart + 1, 0xFFFF));
  EXPECT_EQ(read_file(b.lread("EMPTY")), "left as it was");
  // Identifiers go by position in the user file. Cy has read nothing and appears in no LREAD.DAT,
  // yet he gets one too.
  EXPECT_EQ(read_file(b.user_file()), users_with_ids(b.users, {kStart + 1, kStart + 2, kStart + 3}));
}

// Directories that climb with "..": LREAD.DAT goes inside the directory the
// drive is mapped to, as on DOS, and nowhere outside it. D: is C:\d1\d2\D\,
// so what lies outside D: is still in view.
TEST(Markseed, DotDotInAnAreaDirectoryStaysOnItsDrive) {
  Board b;
  const std::string drive = b.root / "d1/d2/D/";
  // A ".." at the root of the drive stays at the root. The three paths therefore mean elsewhere,
  // tmp\x and up directly below D:, the last one although it has no leading backslash.
  b.areas += MareaBuilder("One", 1, 1).text(kMtPath, "D:\\..\\elsewhere\\").bytes() +
             MareaBuilder("Two", 2, 2).text(kMtPath, "D:\\MSGS\\..\\..\\..\\tmp\\x\\").bytes() +
             MareaBuilder("Three", 3, 3).text(kMtPath, "D:..\\.\\..\\up\\").bytes();
  b.user("Ann", 0).lastread(1, 10).lastread(2, 20).lastread(3, 30);
  // The last two are where a path that really climbed would end up: three steps up from D/MSGS
  // gives d1/tmp/x. They exist so that a stray write would succeed and be seen.
  for (const char* dir : {"d2/D/elsewhere", "d2/D/MSGS", "d2/D/tmp/x", "d2/D/up", "tmp/x", "up"})
    make_dirs(b.root / "d1/" + dir);
  write_file(b.root / "d1/d2/elsewhere/LREAD.DAT", "outside");

  // Taken before the run, then extended by the three files that should appear. Equality afterwards
  // proves that nothing else below d1 was added or changed, including the file marked "outside".
  std::map<std::string, std::string> expected = read_tree(b.root / "d1");
  expected["d2/D/elsewhere/LREAD.DAT"] = entry(kStart + 1, 10);
  expected["d2/D/tmp/x/LREAD.DAT"] = entry(kStart + 1, 20);
  expected["d2/D/up/LREAD.DAT"] = entry(kStart + 1, 30);
  // The user file lies in SYS, outside d1, so its renumbering does not disturb the comparison.
  RunResult r = b.run(kStart, PROGRAM_MARKSEED, {{"WREN_DRIVE_D", drive}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_tree(b.root / "d1"), expected);
}

// A directory stored in the area file lies on a mapped drive: one on an
// unmapped drive, or with no drive while the run's directory lies on none,
// is refused with the variable that would map it, and nothing outside the
// drive is created; a path with no drive is on the drive of the run's
// directory. C: is <tmp>/board; the other areas go on.
TEST(Markseed, AreaDirectoriesLieOnAMappedDrive) {
  const std::string off_drive = "no drive given and the current directory lies on no mapped drive "
                                "(set WREN_DRIVE_C or cd into the board)";
  const std::string no_d = "drive D: is not mapped (set WREN_DRIVE_D)";
  struct Case {
    const char* dir;
    const char* cwd;  // below <tmp>
    std::string why;  // "" when the path is taken: LREAD.DAT in board/MSGS/ONE
  } cases[] = {
      {"\\MSGS\\ONE\\", "work", off_drive},
      {"..\\MSGS\\ONE\\", "work", off_drive},
      {"MSGS\\ONE\\", "work", off_drive},
      {"D:\\MSGS\\ONE\\", "board", no_d},
      {"D:..\\MSGS\\ONE\\", "board", no_d},
      {"\\MSGS\\ONE\\", "board/SYS", ""},
      {"..\\..\\MSGS\\ONE\\", "board/SYS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir + std::string(" from ") + c.cwd);
    TempDir t;
    UserBuilder ann("Ann");
    ann.lastread(1, 1).lastread(2, 2);
    write_file(t / "board/SYS/USER.DAT", ann.bytes());
    write_file(t / "board/SYS/SysMsg.Dat", MareaBuilder("One", 1, 1).text(kMtPath, c.dir).bytes() +
                                               MareaBuilder("Two", 2, 2).text(kMtPath, "C:\\MSGS\\TWO\\").bytes());
    for (const char* dir : {"board/MSGS/ONE", "board/MSGS/TWO", "MSGS/ONE", "work/MSGS/ONE"}) make_dirs(t / dir);
    std::map<std::string, std::string> expected = read_tree(t.path());
    expected["board/SYS/USER.DAT"] = users_with_ids({ann}, {kStart + 1});
    expected["board/MSGS/TWO/LREAD.DAT"] = entry(kStart + 1, 2);
    if (c.why.empty()) expected["board/MSGS/ONE/LREAD.DAT"] = entry(kStart + 1, 1);
    RunResult r = run_program(PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"},
                              RunOptions{t / c.cwd,
                                         {{"WREN_DRIVE_C", t / "board"}, {"SOURCE_DATE_EPOCH", std::to_string(kStart)}},
                                         {"WREN_DRIVE_D"},
                                         "",
                                         false});
    const std::string one = c.why.empty() ? "\nUpdating " + std::string(c.dir) + " Area: 1\n" + user_line("Ann")
                                          : "\nDirectory of area 1 refused, skipped: " + std::string(c.dir) + "\n";
    EXPECT_EQ(r.status, c.why.empty() ? 0 : 2);
    EXPECT_EQ(r.out, one + updating("TWO", 2) + user_line("Ann"));
    EXPECT_EQ(r.err, c.why.empty() ? "" : "markseed: " + std::string(c.dir) + ": " + c.why + "\n");
    EXPECT_EQ(read_tree(t.path()), expected);
  }
}

TEST(Markseed, AreaNumber256EndsTheRun) {
  Board b;
  b.area(1, "ONE");
  // The user record has lastread values for areas 0 to 255 only. Number 256 stops the scan quietly
  // with status 0, so TWO is not reached although Ann has a value for it.
  b.area(256, "BIG");
  b.area(2, "TWO");
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
  RunResult r = b.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, updating("ONE", 1) + user_line("Ann"));
  EXPECT_FALSE(file_exists(b.lread("BIG")));
  EXPECT_FALSE(file_exists(b.lread("TWO")));
}

TEST(Markseed, SecondRunRenumbersAndEmptiesOldFiles) {
  Board b;
  b.area(3, "THREE");
  b.user("Ann", 0).lastread(3, 30);
  b.user("Bob", 0).lastread(3, 31);
  // The two entries take 16 bytes. Writing over the old file without emptying it would leave 84 of
  // the 100 bytes behind them.
  write_file(b.lread("THREE"), std::string(100, 'z'));  // longer than the entries
  ASSERT_EQ(b.run().status, 0);
  EXPECT_EQ(read_file(b.lread("THREE")), entry(kStart + 1, 30) + entry(kStart + 2, 31));
  // The identifiers from the first run now lie below the start time, so both users get new ones.
  // The file is replaced and not added to.
  ASSERT_EQ(b.run(kStart + 100).status, 0);
  EXPECT_EQ(read_file(b.lread("THREE")), entry(kStart + 101, 30) + entry(kStart + 102, 31));
  EXPECT_EQ(read_file(b.user_file()), users_with_ids(b.users, {kStart + 101, kStart + 102}));
}

TEST(Markseed, KeptIdentifiersAreNeverHandedOutAgain) {
  // Right after USERFIX, identifiers can lie just after the start time.
  Board b;
  b.area(4, "FOUR");
  // Identifiers at or just above the start time are kept. 0 and 5 lie below it and 0xFFFFFFF0 far
  // beyond it, so those three are replaced.
  const std::vector<uint32_t> before = {kStart + 1, 0, kStart, 5, kStart + 3, 0xFFFFFFF0u};
  // New numbers take the lowest free one from kStart + 1. The fourth user skips kStart + 3 because
  // the fifth keeps it, so the kept ones must be known before the first is handed out.
  const std::vector<uint32_t> after = {kStart + 1, kStart + 2, kStart, kStart + 4, kStart + 3, kStart + 5};
  // The value is i + 1 because a zero would leave the first user out of LREAD.DAT.
  for (size_t i = 0; i < before.size(); ++i) b.user("U" + std::to_string(i), before[i]).lastread(4, uint16_t(i + 1));
  ASSERT_EQ(b.run().status, 0);
  EXPECT_EQ(read_file(b.user_file()), users_with_ids(b.users, after));
  std::string expected;
  for (size_t i = 0; i < after.size(); ++i) expected += entry(after[i], uint16_t(i + 1));
  EXPECT_EQ(read_file(b.lread("FOUR")), expected);
}

TEST(Markseed, StepsThroughRecordLength) {
  // Bytes after the parts that record_length still counts are skipped.
  Board b;
  MareaBuilder padded("Padded", 1, 1);
  padded.text(kMtPath, "C:\\MSGS\\ONE\\").text(kMtOrigin, "origin");
  padded.scan = {{1, 2}, {3, 4}};
  // Fixed part, path, origin, two scan entries and five bytes that belong to no part: 173 in all.
  padded.record_length = 142 + 12 + 6 + 8 + 5;
  make_dirs(b.root / "MSGS/ONE");
  // These are the five extra bytes. If the program stepped by the parts alone, it would take
  // "junk!" for the start of area TWO.
  b.areas = padded.bytes() + "junk!";
  b.area(2, "TWO");
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
  EXPECT_EQ(b.run().status, 0);
  EXPECT_EQ(read_file(b.lread("ONE")), entry(kStart + 1, 1));
  EXPECT_EQ(read_file(b.lread("TWO")), entry(kStart + 1, 2));
}

TEST(Markseed, RefusesRecordLengthShorterThanItsParts) {
  // record_length 0 would step back onto the same record for ever.
  for (int path : {0, 1}) {
    Board b;
    b.area(1, "ONE");
    MareaBuilder bad("Bad", 2, 2);
    if (path) bad.text(kMtPath, "C:\\MSGS\\TWO\\");
    bad.record_length = 0;
    b.areas += bad.bytes();
    b.area(3, "THREE");
    b.user("Ann", 0).lastread(1, 1).lastread(2, 2).lastread(3, 3);
    RunResult r = b.run();
    EXPECT_EQ(r.status, 2);
    // The area before the bad record is already done and stays done. The bad one gets no heading
    // of its own, so its length is checked before it is handled.
    EXPECT_EQ(r.out, updating("ONE", 1) + user_line("Ann") +
                         "\nCouldn't step through SYSMSG.Dat file: C:\\SYS\\SYSMSG.DAT\n");
    EXPECT_FALSE(file_exists(b.lread("THREE")));
  }
}

TEST(Markseed, DirectoryTextMustLeaveRoomForTheFileName) {
  Board b;
  const std::string fits = std::string(61, 'F');     // "C:\MSGS\" + 61 + "\" = 70
  // The eight characters of "C:\MSGS\" and the closing backslash make it 71, one more than the 70
  // that still fit.
  const std::string too_long = std::string(62, 'L');  // 71
  b.area(1, fits);
  b.area(2, too_long);
  // 255 characters with no drive in front, to check that a text far over the limit is also printed
  // whole in the message.
  b.areas += MareaBuilder("Huge", 3, 3).text(kMtPath, std::string(255, 'H')).bytes();
  b.area(4, "FOUR");
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2).lastread(3, 3).lastread(4, 4);
  RunResult r = b.run();
  // Areas that are too long are skipped and the run goes on to FOUR, but the status still tells
  // that something was left out.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, updating(fits, 1) + user_line("Ann") + "\nDirectory of area 2 too long, skipped: C:\\MSGS\\" +
                       too_long + "\\\n" + "\nDirectory of area 3 too long, skipped: " + std::string(255, 'H') +
                       "\n" + updating("FOUR", 4) + user_line("Ann"));
  EXPECT_EQ(read_file(b.lread(fits)), entry(kStart + 1, 1));
  EXPECT_FALSE(file_exists(b.lread(too_long)));
  EXPECT_EQ(read_file(b.lread("FOUR")), entry(kStart + 1, 4));
}

TEST(Markseed, CutShortFilesEndTheirScans) {
  // A trailing piece of the user file is no user; an area record cut inside
  // its PATH names no directory.
  Board b;
  b.area(1, "ONE");
  // 142 bytes of fixed part plus three leave only "C:\" of the path. The area must be ignored and
  // not written to the root of the drive.
  b.areas += MareaBuilder("Cut", 2, 2).text(kMtPath, "C:\\MSGS\\TWO\\").bytes().substr(0, 145);
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
  // Shorter than the 1024 bytes of a record, so it cannot be read as a user.
  const std::string piece(1000, 'p');
  write_file(b.user_file(), user_file_bytes(b.users) + piece);
  RunResult r = b.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, updating("ONE", 1) + user_line("Ann"));
  // The piece is still there after renumbering, so the user file must be changed in place and not
  // rebuilt from whole records.
  EXPECT_EQ(read_file(b.user_file()), users_with_ids(b.users, {kStart + 1}) + piece);
}

TEST(Markseed, NameWithoutTerminatorShowsItsThirtySixBytes) {
  Board b;
  b.area(1, "ONE");
  // 36 letters fill the name field and leave no NUL. The padding to 40 then adds four spaces, and
  // no 'c' may show.
  b.user(std::string(36, 'N'), 0).lastread(1, 1);  // city follows: 'c' bytes
  RunResult r = b.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, updating("ONE", 1) + "\r" + std::string(36, 'N') + "    ");
}

TEST(Markseed, ReportsAnLreadDatItCannotCreate) {
  Board b;
  // Written by hand because area() would create the directory.
  b.areas += MareaBuilder("Gone", 1, 1).text(kMtPath, "C:\\MSGS\\GONE\\").bytes();  // no such directory
  b.area(2, "TWO");
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
  b.user("Bob", 0).lastread(1, 1);
  RunResult r = b.run();
  EXPECT_EQ(r.status, 2);
  // Ann and Bob both have a value for area 1, yet the message comes once and no user line follows:
  // the area is given up at the first failure.
  EXPECT_EQ(r.out, "\nUpdating C:\\MSGS\\GONE\\ Area: 1\n\nCouldn't create LREAD.DAT file: C:\\MSGS\\GONE\\LREAD.DAT\n" +
                       updating("TWO", 2) + user_line("Ann"));
  EXPECT_EQ(read_file(b.lread("TWO")), entry(kStart + 1, 2));
  // One failed area does not stop the renumbering, so the identifiers in TWO's file still match
  // the user file.
  EXPECT_EQ(read_file(b.user_file()), users_with_ids(b.users, {kStart + 1, kStart + 2}));
}

// An LREAD.DAT that is a symlink: followed to an LREAD.DAT on the drive,
// which gets the entries while the link stays; refused, with the reason,
// when the target lies outside or has another name, and the other areas go
// on.
TEST(Markseed, FollowsAnLreadLinkOnlyToAnLreadOnItsDrive) {
  TempDir outside;
  struct Case {
    const char* name;
    bool on_drive;
    const char* target;  // below the drive's root, or outside it
    const char* why;     // "" when followed; after "a symlink to <target>, "
  } cases[] = {
      {"on the drive", true, "KEPT/LREAD.DAT", ""},
      {"another name", true, "KEPT/KEPT.DAT", "a file of another name"},
      {"outside", false, "LREAD.DAT", "outside its drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    b.area(1, "ONE");
    b.area(2, "TWO");
    b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
    const std::string target = (c.on_drive ? b.root.path() : outside.path()) + "/" + c.target;
    write_file(target, "kept");
    ASSERT_EQ(::symlink(target.c_str(), b.lread("ONE").c_str()), 0);
    RunResult r = b.run();
    const bool followed = *c.why == '\0';
    EXPECT_EQ(r.status, followed ? 0 : 2);
    EXPECT_EQ(r.out, updating("ONE", 1) +
                         (followed ? user_line("Ann") : "\nCouldn't create LREAD.DAT file: C:\\MSGS\\ONE\\LREAD.DAT\n") +
                         updating("TWO", 2) + user_line("Ann"));
    EXPECT_EQ(r.err, followed ? "" : "markseed: " + b.root / "MSGS/ONE/LREAD.DAT: a symlink to " + target + ", " + c.why + "\n");
    EXPECT_EQ(read_file(target), followed ? entry(kStart + 1, 1) : "kept");
    struct stat st {};
    ASSERT_EQ(::lstat(b.lread("ONE").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(b.lread("TWO")), entry(kStart + 1, 2));
  }
}

// Fails each file operation in turn: a run either ends with status 2 after
// saying what failed, or leaves exactly what the plain run leaves.
TEST(Markseed, EveryFailedOperationIsReported) {
  // Shared by the reference board and the faulty ones, so that any difference in the files comes
  // from the fault alone.
  auto layout = [](Board& b) {
    b.area(1, "ONE");
    b.area(2, "TWO");
    b.user("Ann", 0).lastread(1, 1).lastread(2, 2);
    b.user("Bob", 0).lastread(2, 3);
  };
  Board plain;
  layout(plain);
  ASSERT_EQ(plain.run().status, 0);
  std::set<std::string> messages;
  // Has no upper limit. It ends with the first k that is beyond the last file operation, when the
  // fault no longer fires and no mark file appears.
  for (int k = 1;; ++k) {
    Board b;
    layout(b);
    const std::string mark = b.root / "fault.fired";
    RunResult r = b.run(kStart, PROGRAM_MARKSEED_FAULTY,
                        {{"WREN_FAULT_AT", std::to_string(k)}, {"WREN_FAULT_MARK", mark}});
    // Compared before the status is looked at, because both ways of ending with status 0 need it.
    bool same = read_file(b.user_file()) == read_file(plain.user_file()) &&
                read_file(b.lread("ONE")) == read_file(plain.lread("ONE")) &&
                read_file(b.lread("TWO")) == read_file(plain.lread("TWO"));
    if (!file_exists(mark)) {
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(same);
      // At least ten operations must have been failed before this point; otherwise the fault hook
      // would hardly have been exercised.
      EXPECT_GT(k, 10);
      break;
    }
    SCOPED_TRACE("fault at operation " + std::to_string(k));
    // A fault may pass without a report only if it did no harm to the three files.
    if (r.status == 0) {
      EXPECT_TRUE(same) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.out;
    // The last message is cut at its colon, which drops the path that differs from board to board.
    // What remains is, for example, "Couldn't write User.Dat file" with its line break in front.
    size_t at = r.out.rfind("\nCouldn't ");
    ASSERT_NE(at, std::string::npos) << r.out;
    messages.insert(r.out.substr(at, r.out.find(':', at) - at));
  }
  // Makes sure the faults reached these five reports and did not all end in the same one.
  for (const char* m : {"\nCouldn't create LREAD.DAT file", "\nCouldn't write LREAD.DAT file",
                        "\nCouldn't write User.Dat file", "\nCouldn't read User.Dat file",
                        "\nCouldn't read SYSMSG.Dat file"})
    EXPECT_TRUE(messages.count(m)) << m;
}

// A power cut may come after any rename: an LREAD.DAT that has its name
// names identifiers that are on the disk in the user file. The run's own
// system calls show the order: every write to USER.DAT is followed by a
// sync of it before the next rename of an LREAD.DAT.
TEST(Markseed, RenewedIdentifiersAreOnTheDiskBeforeAnLreadNamesThem) {
  if (!op_trace_available()) GTEST_SKIP() << "strace is not installed (scripts/deps.sh installs it)";
  Board b;
  b.area(1, "ONE");
  b.area(2, "TWO");
  b.area(3, "THREE");
  b.user("Ann", 0).lastread(1, 1).lastread(2, 2).lastread(3, 3);
  b.user("Bob", 0).lastread(2, 4);
  std::vector<FileOp> ops;
  RunResult r = run_traced(PROGRAM_MARKSEED, b.args(), b.options(kStart), &ops);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto ends_in = [](const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  };
  bool unsynced = false;
  int writes = 0, syncs = 0, renames = 0;
  for (const FileOp& op : ops) {
    const bool user_file = ends_in(op.path, "/SYS/USER.DAT");
    if (op.kind == kOpWrite && user_file) {
      unsynced = true;
      ++writes;
    } else if ((op.kind == kOpFsync && user_file) || op.kind == kOpSyncfs) {
      unsynced = false;
      ++syncs;
    } else if (op.kind == kOpRename && ends_in(op.to, "/LREAD.DAT")) {
      ++renames;
      EXPECT_FALSE(unsynced) << "renamed before the user file was synced: " << op.to;
    }
  }
  EXPECT_EQ(writes, 2) << "one write back per renewed user";
  EXPECT_EQ(syncs, 1) << "one sync serves every area";
  EXPECT_EQ(renames, 3);
  EXPECT_EQ(read_file(b.lread("TWO")), entry(kStart + 1, 2) + entry(kStart + 2, 4));
}

// The failures of a run on the sample board, each: the exit status, both
// streams, and every file of the board (bytes and modification time). A
// file held by another program stops the run before it changes anything;
// a run that stops part-way says what it already changed, and leaves what
// a plain run leaves up to there.
TEST(Markseed, FailuresNameTheFileAndChangeNothingOrSayWhatChanged) {
  const auto lay_out = [](const std::string& root) {
    copy_sample_board(root);
    for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(root + "/" + dir);
    write_file(root + "/MSGS/NETMAIL/LREAD.DAT", "an earlier run's entries");
    age_files(root);
  };
  const std::vector<std::string> args = {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"};
  const auto run = [&](const std::string& root, int fd_limit) {
    const RunOptions o{root, {{"WREN_DRIVE_C", root}, {"SOURCE_DATE_EPOCH", std::to_string(kStart)}}, {}, "", false};
    if (fd_limit == 0) return run_as_owner(root, SETPRIV_COMMAND, PROGRAM_MARKSEED, args, o);
    return run_as_owner(root, SETPRIV_COMMAND, PROGRAM_MARKSEED, args, o,
                        {PRLIMIT_COMMAND, "--nofile=" + std::to_string(fd_limit), "--"});
  };
  TempDir clean_dir;
  lay_out(clean_dir.path());
  const auto clean_before = board_state(clean_dir.path());
  const RunResult clean = run(clean_dir.path(), 0);
  ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
  const auto clean_after = board_state(clean_dir.path());
  const std::string in_use = ": in use by another program\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& root)> change;
    const char* held;  // held by another program ("": none)
    DosLockKind kind;
    int fd_limit;      // 0: the usual one
    int status;
    bool changed;      // the board is as the plain run leaves it, else as it was
    std::function<std::string(const std::string& root)> out, err;
  };
  const auto text = [](std::string s) { return [s](const std::string&) { return s; }; };
  const auto nothing = [](const std::string&) {};
  const Case cases[] = {
      {"an LREAD.DAT held", nothing, "MSGS/NETMAIL/LREAD.DAT", kDosLockShared, 0, 2, false,
       text("\nLREAD.DAT file is in use: C:\\MSGS\\NETMAIL\\LREAD.DAT\n"),
       [&](const std::string& root) { return "markseed: " + root + "/MSGS/NETMAIL/LREAD.DAT" + in_use; }},
      {"another run's LREAD.DAT.tmp",
       [](const std::string& root) { write_file(root + "/MSGS/SYSOPS/LREAD.DAT.tmp", "half written"); },
       "MSGS/SYSOPS/LREAD.DAT.tmp", kDosLockExclusive, 0, 2, false,
       text("\nLREAD.DAT file is in use: C:\\MSGS\\SYSOPS\\LREAD.DAT\n"),
       [&](const std::string& root) { return "markseed: " + root + "/MSGS/SYSOPS/LREAD.DAT.tmp" + in_use; }},
      {"the user file held", nothing, "SYS/USER.DAT", kDosLockShared, 0, 2, false,
       text("\nUser.Dat file is in use: C:\\SYS\\USER.DAT\n"),
       [&](const std::string& root) { return "markseed: " + root + "/SYS/USER.DAT" + in_use; }},
      {"the area file held", nothing, "SYS/SysMsg.Dat", kDosLockExclusive, 0, 2, false,
       text("\nSYSMSG.Dat file is in use: C:\\SYS\\SYSMSG.DAT\n"),
       [&](const std::string& root) { return "markseed: " + root + "/SYS/SysMsg.Dat" + in_use; }},
      {"the user file read-only",
       [](const std::string& root) { ASSERT_EQ(::chmod((root + "/SYS/USER.DAT").c_str(), 0444), 0); }, "",
       kDosLockShared, 0, 2, false, text("\nCouldn't find User.Dat file: C:\\SYS\\USER.DAT\n"),
       [](const std::string& root) { return "markseed: " + root + "/SYS/USER.DAT: Permission denied\n"; }},
      {"a bad record after the last area",
       [](const std::string& root) {
         MareaBuilder bad("Bad", 4, 4);
         bad.record_length = 0;
         write_file(root + "/SYS/SysMsg.Dat", read_file(root + "/SYS/SysMsg.Dat") + bad.bytes());
       },
       "", kDosLockShared, 0, 2, true,
       [&](const std::string&) { return clean.out + "\nCouldn't step through SYSMSG.Dat file: C:\\SYS\\SYSMSG.DAT\n"; },
       [](const std::string& root) {
         return "markseed: " + root +
                "/SYS/SysMsg.Dat: a record length shorter than the record's fixed part and PATH\n" +
                "markseed: " + root + "/SYS/USER.DAT: 5 caller_ids already renewed in place by this run\n" +
                "markseed: " + root + "/MSGS/CHAT/LREAD.DAT: already replaced by this run\n" + "markseed: " + root +
                "/MSGS/NETMAIL/LREAD.DAT: already replaced by this run\n" + "markseed: " + root +
                "/MSGS/SYSOPS/LREAD.DAT: already replaced by this run\n";
       }},
      {"past the open-file limit", nothing, "", kDosLockShared, 18, 0, true,
       [&](const std::string&) { return clean.out; },
       text("markseed: 3 LREAD.DAT files are more than the open-file limit (18) lets the run hold at once: each is "
            "held only while its area is written\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const auto [before, r] =
        run_case(d.path(), lay_out, c.change, c.held, c.kind, [&] { return run(d.path(), c.fd_limit); });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out(d.path()));
    EXPECT_EQ(r.err, c.err(d.path()));
    const auto after = board_state(d.path());
    if (!c.changed) {
      EXPECT_TRUE(after == before) << "the board changed";
      continue;
    }
    // What the plain run changed has the bytes it gave; the rest is as it was.
    ASSERT_EQ(after.size(), clean_after.size());
    for (const auto& [path, state] : after) {
      SCOPED_TRACE(path);
      const bool renewed = clean_before.count(path) == 0 || !(clean_before.at(path) == clean_after.at(path));
      if (renewed) {
        EXPECT_EQ(state.bytes, clean_after.at(path).bytes);
      } else {
        EXPECT_TRUE(state == before.at(path));
      }
    }
  }
}

}  // namespace
