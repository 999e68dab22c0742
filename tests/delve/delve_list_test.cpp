// FILES.BBS as DELVE writes it: lines per entry, the walk end to end, the
// FILES.BAK rotation and the failures on the way.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "tests/delve/delve_board.h"

namespace {

constexpr uint8_t F = kFdbFile;

// A board with area 1 in C:\FILES\UPLOADS\ and area 2 in C:\FILES\GAMES\.
struct ListBoard : DelveBoard {
  ListBoard() {
    area(1, "C:\\FILES\\UPLOADS\\");
    area(2, "C:\\FILES\\GAMES\\");
    make_dirs(host("FILES/UPLOADS"));
    make_dirs(host("FILES/GAMES"));
  }
  std::string uploads(const std::string& name) const { return read_file(host("FILES/UPLOADS/" + name)); }
  bool in_uploads(const std::string& name) const { return file_exists(host("FILES/UPLOADS/" + name)); }
};

const std::string kArea1Head = std::string(kDelveHead) +
                               "processing area 1\n"
                               "filepath = `C:\\FILES\\UPLOADS\\'\n";

// The host line ends of a FILES.BBS, as the console shows its lines.
std::string console_of(const std::string& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i)
    if (!(list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n')) out += list[i];
  return out;
}

// A file line as FILES.BBS holds it.
std::string padded_line(const std::string& name, const std::string& desc) {
  return name + std::string(name.size() < 13 ? 13 - name.size() : 0, ' ') + "  " + desc + "\r\n";
}

std::set<std::string> dir_names(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(DelveList, NameInThirteenColumnsThenDescription) {
  ListBoard b;
  b.one_file(1, "ABC.ZIP", "Hello");
  b.write();
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(b.uploads("FILES.BBS"), "ABC.ZIP        Hello\r\n");
  EXPECT_EQ(r.out, kArea1Head + "ABC.ZIP        Hello\n");
}

TEST(DelveList, EntryFlagsDecideTheLine) {
  struct Case {
    uint8_t flags;
    const char* name;
    std::optional<std::string> desc;  // none: desc_len 0
    const char* line;                 // "" = no line
  };
  const Case cases[] = {
      {0x01, "ONE.ZIP", "file", "ONE.ZIP        file\r\n"},
      {0x20, "TWENTY.ZIP", std::nullopt, "TWENTY.ZIP       ** No Description **\r\n"},
      {0x80 | 0x01, "GONE.ZIP", "passed over", ""},
      {0x80 | 0x02, "GONE.TXT", "passed over", ""},
      {0x01 | 0x08, "HIDDEN.ZIP", "no line", ""},
      {0x01 | 0x08 | 0x02, "HIDDEN.ZIP", "a comment instead", "a comment instead\r\n"},
      {0x20 | 0x40 | 0x02, "HIDDEN.ZIP", std::nullopt, " \r\n"},
      {0x02, "", "just a comment", "just a comment\r\n"},
      {0x01 | 0x02, "", "no name: a comment", "no name: a comment\r\n"},
      {0x01, "", "no name, no comment", ""},
      {0x00, "NOFLAGS.ZIP", "nothing", ""},
      {0x01 | 0x02, "BOTH.ZIP", "the file line wins", "BOTH.ZIP       the file line wins\r\n"},
      {0x01, "LONGFILENAME.TXT", "longer than 13", "LONGFILENAME.TXT  longer than 13\r\n"},
      {0x01, "EMBED.ZIP", std::string("cut\0here", 8), "EMBED.ZIP      cut\r\n"},
  };
  ListBoard b;
  std::string expected;
  uint32_t first = 0;
  for (const Case& c : cases) {
    FdbEntryBuilder e(1, c.name, c.flags);
    if (c.desc) e.description(*c.desc);
    uint32_t at = b.db.add(e);
    if (&c == cases) first = at;
    expected += c.line;
  }
  b.db.area(1, first);
  b.write();
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(b.uploads("FILES.BBS"), expected);
  EXPECT_EQ(r.out, kArea1Head + console_of(expected));
}

TEST(DelveList, LineEndsInsideTextsBecomeCrLf) {
  ListBoard b;
  b.one_file(1, "A.ZIP", "two\nlines");
  b.write();
  RunResult r = b.run({"1"});
  EXPECT_EQ(b.uploads("FILES.BBS"), "A.ZIP          two\r\nlines\r\n");
  EXPECT_EQ(r.out, kArea1Head + "A.ZIP          two\nlines\n");
}

// desc_len 0, extra_len 5, other_len 3: the entry takes 72 bytes, and only
// full mode shows the extra text (in FILES.BBS alone, before the line).
TEST(DelveList, ExtraTextOnlyInFullMode) {
  ListBoard b;
  uint32_t first = b.db.add(FdbEntryBuilder(1, "X.ZIP", F).extra_text("EXTRA").other_text("OTH"));
  uint32_t second = b.db.add(FdbEntryBuilder(1, "Y.ZIP", F).description("y").extra_text("+\n"));
  ASSERT_EQ(second - first, 72u);
  b.db.area(1, first);
  b.write();

  RunResult plain = b.run({"1"});
  const std::string plain_list = "X.ZIP            ** No Description **\r\nY.ZIP          y\r\n";
  EXPECT_EQ(b.uploads("FILES.BBS"), plain_list);
  EXPECT_EQ(plain.out, kArea1Head + console_of(plain_list));

  RunResult full = b.run({"-f"});
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(b.uploads("FILES.BBS"),
            "EXTRAX.ZIP            ** No Description **\r\n+\r\nY.ZIP          y\r\n");
  EXPECT_EQ(full.out, std::string(kDelveHead) + "processing area 1\n" + console_of(plain_list));
}

// The walk end to end (its cases are in delve_walk_test.cpp): a continuation
// back into the walk's own past ends area 1's list with a note on the
// console, and the run goes on with area 2.
TEST(DelveWalk, ContinuationBackToAnEntryReadEndsTheListAndTheRunGoesOn) {
  ListBoard b;
  b.db.add(FdbEntryBuilder(9, "PAD.ZIP", F));  // offset 0 would mean no continuation
  uint32_t a1 = b.db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  b.db.link(a1, a1);
  b.db.add(FdbEntryBuilder(2, "B1.ZIP", F).description("bee"));
  b.db.area(1, a1);
  b.db.area(2, a1 + 64 + 3);
  b.write();
  RunResult r = b.run({"1", "2"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "delve: " + b.host("SYS/filesbbs.dat") +
                       ": the walk of area 1 comes back to the entry at offset 64; its list ends there\n"
                       "delve: areas done: 2; failed: 1\n");
  EXPECT_EQ(b.uploads("FILES.BBS"), "A1.ZIP         one\r\n");
  EXPECT_EQ(read_file(b.host("FILES/GAMES/FILES.BBS")), "B1.ZIP         bee\r\n");
  EXPECT_EQ(r.out, kArea1Head + "A1.ZIP         one\n" +
                   "\nArea 1: a continuation leads back to the entry at offset 64 of "
                   "`C:\\SYS\\filesbbs.dat'; the list ends there\n"
                   "processing area 2\nfilepath = `C:\\FILES\\GAMES\\'\nB1.ZIP         bee\n");
}

struct Rotation {
  const char* name;
  const char* old_bbs;  // nullptr: none
  const char* old_bak;
};

TEST(DelveRotation, OldListBecomesFilesBak) {
  const Rotation cases[] = {
      {"both", "old list\r\n", "older list\r\n"},
      {"list only", "old list\r\n", nullptr},
      {"backup only", nullptr, "older list\r\n"},
      {"neither", nullptr, nullptr},
  };
  for (const Rotation& c : cases) {
    ListBoard b;
    b.one_file(1, "NEW.ZIP", "new");
    b.write();
    if (c.old_bbs) write_file(b.host("FILES/UPLOADS/FILES.BBS"), c.old_bbs);
    if (c.old_bak) write_file(b.host("FILES/UPLOADS/FILES.BAK"), c.old_bak);
    RunResult r = b.run({"1"});
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(b.uploads("FILES.BBS"), "NEW.ZIP        new\r\n") << c.name;
    EXPECT_EQ(b.in_uploads("FILES.BAK"), c.old_bbs != nullptr) << c.name;
    if (c.old_bbs) {
      EXPECT_EQ(b.uploads("FILES.BAK"), c.old_bbs) << c.name;
    }
  }
}

// The old list becomes FILES.BAK without a copy: FILES.BAK is the very file
// that was FILES.BBS. What a stopped run leaves (FILES.BAK.tmp or FILES.BAK
// naming the list already, or a copy under FILES.BAK.tmp) is taken in
// stride.
TEST(DelveRotation, TheOldListBecomesFilesBakUnderASecondName) {
  struct Case {
    const char* name;
    bool leftover;  // a FILES.BAK.tmp
    bool leftover_is_link;
    bool bak_is_list;      // FILES.BAK names the old FILES.BBS already
  } cases[] = {
      {"plain", false, false, false},
      {"a link left by a stopped run", true, true, false},
      {"a copy left by a stopped run", true, false, false},
      {"the backup already in place", false, false, true},
  };
  const auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListBoard b;
    b.one_file(1, "NEW.ZIP", "new");
    b.write();
    const std::string bbs = b.host("FILES/UPLOADS/FILES.BBS"), bak = b.host("FILES/UPLOADS/FILES.BAK");
    write_file(bbs, "old list\r\n");
    const std::string leftover = b.host("FILES/UPLOADS/FILES.BAK.tmp");
    if (c.bak_is_list) {
      ASSERT_EQ(::link(bbs.c_str(), bak.c_str()), 0);
    } else {
      write_file(bak, "older list\r\n");
    }
    if (c.leftover && c.leftover_is_link) {
      ASSERT_EQ(::link(bbs.c_str(), leftover.c_str()), 0);
    } else if (c.leftover) {
      write_file(leftover, "half a copy");
    }
    const ino_t old_list = inode(bbs);

    RunResult r = b.run({"1"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(b.uploads("FILES.BBS"), "NEW.ZIP        new\r\n");
    EXPECT_EQ(b.uploads("FILES.BAK"), "old list\r\n");
    EXPECT_EQ(dir_names(b.host("FILES/UPLOADS")), (std::set<std::string>{"FILES.BAK", "FILES.BBS"}));
    EXPECT_NE(inode(bbs), old_list);
    EXPECT_EQ(inode(bak), old_list);
  }
}

// A directory that two area records name (in any spelling), or one area
// named twice, gets its list once per run, from the first of them; the
// list from before the run stays its FILES.BAK, and the console says why
// the second is not written.
TEST(DelveRotation, ADirectoryNamedTwiceGetsOneListAndKeepsItsBackup) {
  for (const char* second_dir : {"C:\\FILES\\UPLOADS\\", "c:\\files\\Uploads\\", "C:\\FILES\\GAMES\\..\\UPLOADS\\"}) {
    ListBoard b;
    b.area(3, second_dir);
    b.one_file(1, "NEW.ZIP", "new");
    b.one_file(3, "THIRD.ZIP", "third");
    b.write();
    write_file(b.host("FILES/UPLOADS/FILES.BBS"), "old list\r\n");
    RunResult r = b.run({"1", "1", "3"});
    EXPECT_EQ(r.status, 0) << second_dir << r.out;
    EXPECT_EQ(r.err, "") << second_dir;
    EXPECT_EQ(r.out, kArea1Head + "NEW.ZIP        new\n" + "processing area 1\nfilepath = `C:\\FILES\\UPLOADS\\'\n" +
                         "\nArea 1: `C:\\FILES\\UPLOADS\\FILES.BBS' holds the list of area 1 in this run; it is "
                         "not written again\n"
                         "processing area 3\nfilepath = `" + second_dir + "'\n" +
                         "\nArea 3: `" + second_dir + "FILES.BBS' holds the list of area 1 in this run; it is "
                         "not written again\n")
        << second_dir;
    EXPECT_EQ(b.uploads("FILES.BBS"), "NEW.ZIP        new\r\n") << second_dir;
    EXPECT_EQ(b.uploads("FILES.BAK"), "old list\r\n") << second_dir;
    EXPECT_EQ(dir_names(b.host("FILES/UPLOADS")), (std::set<std::string>{"FILES.BAK", "FILES.BBS"}))
        << second_dir;
  }
}

// The new list and the backup take the names the files already have.
TEST(DelveRotation, FilesOnDiskInMixedCaseKeepTheirNames) {
  ListBoard b;
  b.one_file(1, "NEW.ZIP", "new");
  b.write();
  std::rename(b.host("FILES/UPLOADS").c_str(), b.host("FILES/Uploads").c_str());
  write_file(b.host("FILES/Uploads/Files.Bbs"), "old list\r\n");
  write_file(b.host("FILES/Uploads/files.bak"), "older list\r\n");
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir_names(b.host("FILES/Uploads")), (std::set<std::string>{"Files.Bbs", "files.bak"}));
  EXPECT_EQ(read_file(b.host("FILES/Uploads/Files.Bbs")), "NEW.ZIP        new\r\n");
  EXPECT_EQ(read_file(b.host("FILES/Uploads/files.bak")), "old list\r\n");
}

TEST(DelveAreas, AreaWithoutFileDatabaseRecordKeepsItsList) {
  ListBoard b;
  b.one_file(2, "G.ZIP", "game");
  b.write();
  write_file(b.host("FILES/UPLOADS/FILES.BBS"), "old list\r\n");
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kArea1Head);
  EXPECT_EQ(b.uploads("FILES.BBS"), "old list\r\n");
  EXPECT_FALSE(b.in_uploads("FILES.BAK"));
}

// NUMBER.FDX over several leaves: area 10 is found under the key 00010.
TEST(DelveAreas, NumberIndexOfSeveralLeaves) {
  DelveBoard b;
  for (uint16_t n = 12; n >= 3; --n) b.area(n, "C:\\FILES\\A" + std::to_string(n) + "\\");
  make_dirs(b.host("FILES/A10"));
  b.one_file(10, "TEN.ZIP", "ten");
  b.write();
  RunResult r = b.run({"10"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 10\nfilepath = `C:\\FILES\\A10\\'\n"
                   "TEN.ZIP        ten\n");
  EXPECT_EQ(read_file(b.host("FILES/A10/FILES.BBS")), "TEN.ZIP        ten\r\n");
}

// The key of a number is "%05d" cut to five bytes: 100000 is looked up as
// 10000 and finds that area's directory, but no filesbbs.adx record carries
// 100000 (nor 34464, its low 16 bits), so no list is written.
TEST(DelveAreas, NumberOfMoreThanFiveCharactersIsLookedUpByItsFirstFive) {
  DelveBoard b;
  b.area(10000, "C:\\FILES\\A10000\\");
  make_dirs(b.host("FILES/A10000"));
  b.one_file(10000, "TEN.ZIP", "ten thousand");
  b.one_file(34464, "LOW.ZIP", "low bits");
  b.write();
  RunResult r = b.run({"100000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 100000\n"
                   "filepath = `C:\\FILES\\A10000\\'\n");
  EXPECT_FALSE(file_exists(b.host("FILES/A10000/FILES.BBS")));

  // Without NUMBER.FDX every number, in range or not, reports the failed open.
  std::remove(b.host("SYS/NUMBER.FDX").c_str());
  r = b.run({"65536", "-5"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "\nDon't recognize -5\n" +
                   "processing area 65536\n" + kNumberIndexOpenFailed +
                   "processing area 4294967291\n" + kNumberIndexOpenFailed);
}

TEST(DelveAreas, AreaWithoutIndexKeyOnlySaysItsNumber) {
  ListBoard b;
  b.one_file(7, "S.ZIP", "seven");
  b.write();
  RunResult r = b.run({"7"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 7\n");
}

// With no area numbers, or in full mode, every area of filesbbs.adx is done
// in its order; the area numbers given are then not used.
TEST(DelveAreas, AllAreasInFileDatabaseOrder) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"3", "/F"}}) {
    ListBoard b;
    uint32_t g = b.db.add(FdbEntryBuilder(2, "G.ZIP", F).description("game"));
    uint32_t u = b.db.add(FdbEntryBuilder(1, "U.ZIP", F).description("upload"));
    b.db.area(2, g);
    b.db.area(9, 0);  // no NUMBER.FDX key
    b.db.area(1, u);
    b.db.adx() += "short";
    b.write();
    RunResult r = b.run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kDelveHead) +
                         "processing area 2\nG.ZIP          game\n"
                         "processing area 9\n"
                         "processing area 1\nU.ZIP          upload\n");
    EXPECT_EQ(read_file(b.host("FILES/GAMES/FILES.BBS")), "G.ZIP          game\r\n");
    EXPECT_EQ(b.uploads("FILES.BBS"), "U.ZIP          upload\r\n");
  }
}

// An area that filesbbs.adx names twice is listed from its first record,
// whether named or met in the file, and however the lookups of the run
// follow one another; its list is written once.
TEST(DelveAreas, AnAreaNamedTwiceInTheFileDatabaseTakesItsFirstRecord) {
  for (const auto& args : {std::vector<std::string>{"2", "1", "9", "1"}, std::vector<std::string>{}}) {
    ListBoard b;
    uint32_t u1 = b.db.add(FdbEntryBuilder(1, "U1.ZIP", F).description("first record"));
    uint32_t g = b.db.add(FdbEntryBuilder(2, "G.ZIP", F).description("game"));
    uint32_t u2 = b.db.add(FdbEntryBuilder(1, "U2.ZIP", F).description("second record"));
    b.db.area(1, u1);
    b.db.area(2, g);
    b.db.area(1, u2);
    b.write();
    RunResult r = b.run(args);
    EXPECT_EQ(r.status, 0);
    const std::string area1 = args.empty() ? "processing area 1\nU1.ZIP         first record\n"
                                           : "processing area 1\nfilepath = `C:\\FILES\\UPLOADS\\'\n"
                                             "U1.ZIP         first record\n";
    const std::string again = std::string(args.empty() ? "processing area 1\n"
                                                       : "processing area 1\nfilepath = `C:\\FILES\\UPLOADS\\'\n") +
                              "\nArea 1: `C:\\FILES\\UPLOADS\\FILES.BBS' holds the list of area 1 in this run; it "
                              "is not written again\n";
    const std::string area2 = args.empty() ? "processing area 2\nG.ZIP          game\n"
                                           : "processing area 2\nfilepath = `C:\\FILES\\GAMES\\'\n"
                                             "G.ZIP          game\n";
    EXPECT_EQ(r.out, std::string(kDelveHead) +
                         (args.empty() ? area1 + area2 + again : area2 + area1 + "processing area 9\n" + again));
    EXPECT_EQ(b.uploads("FILES.BBS"), "U1.ZIP         first record\r\n");
    EXPECT_FALSE(b.in_uploads("FILES.BAK"));
  }
}

// NUMBER.FDX items and SYSFILE.DAT records that lead to no directory.
TEST(DelveAreas, BrokenAreaRecordsGiveNoDirectory) {
  struct Case {
    const char* name;
    int32_t item;
    size_t sysfile_size;  // SYSFILE.DAT cut to this size (0: kept)
    const char* message;
  };
  const Case cases[] = {
      {"item at the end", 0, 0, "\nNo file area record at offset %s of `C:\\SYS\\SYSFILE.DAT'\n"},
      {"item past the end", 100000, 0,
       "\nNo file area record at offset 100000 of `C:\\SYS\\SYSFILE.DAT'\n"},
      {"fixed part cut", 0, 100, "\nNo file area record at offset 0 of `C:\\SYS\\SYSFILE.DAT'\n"},
      {"path cut", 0, 126 + 6 + 5, "\nThe file area record at offset 0 of `C:\\SYS\\SYSFILE.DAT' is cut short\n"},
  };
  for (const Case& c : cases) {
    DelveBoard b;
    b.area(4, "C:\\FILES\\FOUR\\");  // title "Area 4" (6 bytes), path of 14
    std::string end = std::to_string(b.sysfile().size());
    if (c.sysfile_size) b.sysfile().resize(c.sysfile_size);
    int32_t item = std::string(c.name) == "item at the end" ? int32_t(std::stoi(end)) : c.item;
    b.number_key(5, item);
    b.db.area(5, b.db.add(FdbEntryBuilder(5, "F.ZIP", F)));
    b.write();
    RunResult r = b.run({"5"});
    std::string message = c.message;
    if (size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, end);
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 5\n" + message) << c.name;
  }
}

TEST(DelveAreas, EmptyDownloadPathGivesNoDirectory) {
  DelveBoard b;
  b.area(4, "");
  b.db.area(4, b.db.add(FdbEntryBuilder(4, "F.ZIP", F)));
  b.write();
  RunResult r = b.run({"4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kDelveHead) + "processing area 4\n");
}

TEST(DelveAreas, MissingIndexOrAreaFileIsReportedAndTheRunGoesOn) {
  ListBoard b;
  b.one_file(1, "U.ZIP", "upload");
  b.write();
  std::remove(b.host("SYS/NUMBER.FDX").c_str());
  RunResult no_index = b.run({"1", "1"});
  EXPECT_EQ(no_index.status, 3);
  EXPECT_EQ(no_index.out, std::string(kDelveHead) + "processing area 1\n" + kNumberIndexOpenFailed +
                              "processing area 1\n" + kNumberIndexOpenFailed);

  b.write();
  std::remove(b.host("SYS/SysFile.Dat").c_str());
  RunResult no_areas = b.run({"1"});
  EXPECT_EQ(no_areas.status, 3);
  EXPECT_EQ(no_areas.out, std::string(kDelveHead) + "processing area 1\n"
                          "\nFailed to open C:\\SYS\\SYSFILE.DAT\n");
  EXPECT_FALSE(b.in_uploads("FILES.BBS"));
}

// A missing file database ends the run before the area's lists are touched.
TEST(DelveFailures, MissingFileDatabaseLeavesTheListsAsTheyWere) {
  struct Case {
    const char* missing;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"filesbbs.dat", {"1"}, kArea1Head + "Unable to open `C:\\SYS\\filesbbs.dat'\n"},
      {"filesbbs.adx", {"1"}, kArea1Head + "Unable to open `C:\\SYS\\filesbbs.adx'\n"},
      {"filesbbs.adx", {}, std::string(kDelveHead) + "Unable to open `C:\\SYS\\filesbbs.adx'\n"},
  };
  for (const Case& c : cases) {
    ListBoard b;
    b.one_file(1, "U.ZIP", "upload");
    b.write();
    write_file(b.host("FILES/UPLOADS/FILES.BBS"), "old list\r\n");
    write_file(b.host("FILES/UPLOADS/FILES.BAK"), "older list\r\n");
    std::remove(b.host(std::string("SYS/") + c.missing).c_str());
    for (int run = 0; run < 2; ++run) {  // a second run must not lose anything either
      RunResult r = b.run(c.args);
      EXPECT_EQ(r.status, 3) << c.missing;
      EXPECT_EQ(r.out, c.out) << c.missing;
      EXPECT_EQ(r.err, "No such file or directory\ndelve: " + b.host(std::string("SYS/") + c.missing) +
                           ": No such file or directory\n" + (c.args.empty() ? "" : "delve: areas done: none; failed: 1\n"))
          << c.missing;
      EXPECT_EQ(b.uploads("FILES.BBS"), "old list\r\n") << c.missing;
      EXPECT_EQ(b.uploads("FILES.BAK"), "older list\r\n") << c.missing;
    }
  }
}

// An older FILES.BAK goes only once the new list is in place: one that
// cannot be deleted fails the run after the lists are written.
TEST(DelveFailures, AnOlderBackupThatCannotGoFailsTheRunAfterTheNewList) {
  ListBoard b;
  b.one_file(2, "G.ZIP", "game");
  b.one_file(1, "U.ZIP", "upload");
  b.write();
  make_dirs(b.host("FILES/UPLOADS/FILES.BAK"));  // cannot be deleted
  RunResult r = b.run({"2", "1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, std::string(kDelveHead) +
                       "processing area 2\nfilepath = `C:\\FILES\\GAMES\\'\nG.ZIP          game\n"
                       "processing area 1\nfilepath = `C:\\FILES\\UPLOADS\\'\nU.ZIP          upload\n"
                       "cannot delete `C:\\FILES\\UPLOADS\\FILES.BAK'\n");
  EXPECT_EQ(r.err, "Is a directory\ndelve: " + b.host("FILES/UPLOADS/FILES.BAK") +
                       ": Is a directory\ndelve: areas done: 2; failed: 1\n");
  EXPECT_EQ(read_file(b.host("FILES/GAMES/FILES.BBS")), "G.ZIP          game\r\n");
  EXPECT_EQ(b.uploads("FILES.BBS"), "U.ZIP          upload\r\n");
  EXPECT_EQ(dir_names(b.host("FILES/UPLOADS")), (std::set<std::string>{"FILES.BAK", "FILES.BBS"}));
}

// A file database that cannot be read is no empty database.
TEST(DelveFailures, FailedReadOfTheFileDatabaseIsAnAbnormalEnd) {
  ListBoard b;
  b.one_file(1, "U.ZIP", "upload");
  b.write();
  std::remove(b.host("SYS/filesbbs.dat").c_str());
  make_dirs(b.host("SYS/filesbbs.dat"));  // opens, but every read fails
  write_file(b.host("FILES/UPLOADS/FILES.BBS"), "old list\r\n");
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, kArea1Head + "Unable to read `C:\\SYS\\filesbbs.dat'\n");
  EXPECT_EQ(r.err, "Is a directory\ndelve: " + b.host("SYS/filesbbs.dat") +
                       ": Is a directory\ndelve: areas done: none; failed: 1\n");
  EXPECT_EQ(b.uploads("FILES.BBS"), "old list\r\n");  // never rotated
  EXPECT_FALSE(b.in_uploads("FILES.BAK"));
  EXPECT_FALSE(b.in_uploads("FILES.BBS.tmp"));
}

TEST(DelveFailures, MissingAreaDirectoryCannotTakeTheList) {
  ListBoard b;
  b.one_file(1, "U.ZIP", "upload");
  b.write();
  std::remove(b.host("FILES/UPLOADS").c_str());
  RunResult r = b.run({"1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, kArea1Head + "Unable to open `C:\\FILES\\UPLOADS\\FILES.BBS'\n");
  EXPECT_EQ(r.err, "No such file or directory\ndelve: " + b.host("FILES/UPLOADS/FILES.BBS") +
                       ": No such file or directory\ndelve: areas done: none; failed: 1\n");
}

}  // namespace

namespace {

// A list that comes out byte for byte as the FILES.BBS already there
// leaves FILES.BBS and FILES.BAK exactly as they are (the same files, not
// touched), so a second run keeps the list from before as FILES.BAK; one
// byte more, less or other anywhere, in a list of several pieces, and the
// list is rotated as usual.
TEST(DelveRotation, AListThatComesOutTheSameChangesNothing) {
  ListBoard b;
  // Some 150 KiB: the list is made, and compared, in several pieces.
  uint32_t first = 0;
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    const std::string desc = "file number " + std::to_string(i) + std::string(30, '.');
    uint32_t at = b.db.add(FdbEntryBuilder(1, name, F).description(desc));
    if (i == 0) first = at;
    list += padded_line(name, desc);
  }
  b.db.area(1, first);
  b.write();
  ASSERT_GT(list.size(), 2u * 64 * 1024);
  struct Case {
    const char* name;
    std::string old_list;
  } const cases[] = {
      {"the same", list},
      {"one byte more", list + "x"},
      {"one byte less", list.substr(0, list.size() - 1)},
      {"the first byte other", "G" + list.substr(1)},
      {"the last byte other", list.substr(0, list.size() - 1) + "\t"},
      {"a byte in the second piece other", list.substr(0, 70000) + "#" + list.substr(70001)},
  };
  const auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const std::string bbs = b.host("FILES/UPLOADS/FILES.BBS"), bak = b.host("FILES/UPLOADS/FILES.BAK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(bbs, c.old_list);
    write_file(bak, "older list\r\n");
    const ino_t old_bbs = inode(bbs), old_bak = inode(bak);
    RunResult r = b.run({"1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(b.uploads("FILES.BBS"), list);
    const bool same = c.old_list == list;
    EXPECT_EQ(b.uploads("FILES.BAK"), same ? "older list\r\n" : c.old_list);
    EXPECT_EQ(inode(bbs) == old_bbs, same);
    EXPECT_EQ(inode(bak) == old_bak, same);
    EXPECT_EQ(dir_names(b.host("FILES/UPLOADS")), (std::set<std::string>{"FILES.BAK", "FILES.BBS"}));
    // A second run finds the list up to date: the backup stays.
    const std::string backup = b.uploads("FILES.BAK");
    EXPECT_EQ(b.run({"1"}).status, 0);
    EXPECT_EQ(b.uploads("FILES.BAK"), backup);
  }
}

}  // namespace
