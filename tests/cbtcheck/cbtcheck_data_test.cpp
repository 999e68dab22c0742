// cbtcheck --data: each index against the data file it indexes. An index in
// step; each way an index falls out of step (an entry past the end, at the
// wrong record, a record missing, a record NAMEDEX refuses, an item of no
// area); the faults shown and counted; data files that cannot be read;
// data files of gigabytes in bounded memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/area_builder.h"
#include "tests/support/bounded_run.h"
#include "tests/support/files.h"
#include "tests/support/index_image.h"
#include "tests/support/run.h"
#include "tests/support/user_builder.h"

namespace {

// Runs cbtcheck as a separate process on an index and the data file it points into, and compares
// exit status, standard output and standard error. The tests build both files as bytes, write them
// into a TempDir and run the program with that directory as its working directory, so that the
// bare file names given are the ones the report prints. after_stats cuts the tree statistics off,
// which leaves the result of the comparison. Status 0 means in step, 1 a fault in the tree or
// against the data, 2 that no comparison could be made.
RunResult check(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.cwd = dir.path();
  return run_program(PROGRAM_CBTCHECK, args, o);
}

// The output after the statistics of the sound tree.
std::string after_stats(const std::string& out) {
  const size_t fold = out.find("  key fold ");
  // The key fold line is the last of the statistics, so the text after its line end is the data
  // report. Without that line the whole output comes back, and a failed comparison then shows what
  // the program really printed.
  return fold == std::string::npos ? out : out.substr(out.find('\n', fold) + 1);
}

// A user.ndx of (key, item) pairs given in upper-case key order.
std::string user_index(const std::vector<ImageEntry>& entries) { return image_tree(512, entries, 4); }

// Three users at 0, 1024 and 2048.
const std::vector<std::string> kUsers = {"Ada Quill", "Bob Stone", "Cy Wren"};

TEST(CbtcheckData, UserIndexAgainstTheUserFile) {
  struct Case {
    const char* what;
    std::vector<std::string> users;
    std::vector<ImageEntry> entries;
    int status;
    // Records are 1024 bytes apart, so record 2 is at 2048. A wrong pointer usually costs two
    // faults, one for the entry and one for the record left without its entry; two swapped entries
    // therefore make four. An empty text marks the case in which the tree itself fails.
    std::string out;
  } cases[] = {
      {"in step", kUsers, {{"Quill, Ada", 0}, {"Stone, Bob", 1024}, {"Wren, Cy", 2048}}, 0,
       "user.ndx: in step with USER.DAT (3 entries, 3 records)\n"},
      {"an entry past the end", kUsers, {{"Quill, Ada", 0}, {"Stone, Bob", 1024}, {"Wren, Cy", 3072}}, 1,
       "user.ndx: out of step with USER.DAT (2 faults)\n"
       "  entry 2 \"Wren, Cy\" points at 3072, past the end of USER.DAT (3 records)\n"
       "  record 2 \"Wren, Cy\" at 2048 is missing from the index\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      {"entries at the wrong records", kUsers, {{"Quill, Ada", 0}, {"Stone, Bob", 2048}, {"Wren, Cy", 1024}}, 1,
       "user.ndx: out of step with USER.DAT (4 faults)\n"
       "  entry 1 \"Stone, Bob\" points at 2048, record 2, whose key is \"Wren, Cy\"\n"
       "  entry 2 \"Wren, Cy\" points at 1024, record 1, whose key is \"Stone, Bob\"\n"
       "  record 1 \"Stone, Bob\" at 1024 is missing from the index\n"
       "  record 2 \"Wren, Cy\" at 2048 is missing from the index\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      {"an entry inside a record", kUsers, {{"Quill, Ada", 0}, {"Stone, Bob", 1024}, {"Wren, Cy", 2049}}, 1,
       "user.ndx: out of step with USER.DAT (2 faults)\n"
       "  entry 2 \"Wren, Cy\" points at 2049, not the start of a record\n"
       "  record 2 \"Wren, Cy\" at 2048 is missing from the index\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      {"a record missing", kUsers, {{"Quill, Ada", 0}, {"Wren, Cy", 2048}}, 1,
       "user.ndx: out of step with USER.DAT (1 fault)\n"
       "  record 1 \"Stone, Bob\" at 1024 is missing from the index\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      // NAMEDEX keeps the first of two names equal but for letter case.
      {"a refused duplicate held", {"Ada Quill", "ADA QUILL"}, {{"Quill, Ada", 0}, {"QUILL, ADA", 1024}}, 1,
       "user.ndx: out of step with USER.DAT (1 fault)\n"
       "  entry 1 \"QUILL, ADA\" points at 1024, record 1, which NAMEDEX refuses (its key \"QUILL, ADA\" "
       "repeats record 0's)\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      {"a refused duplicate left out", {"Ada Quill", "ADA QUILL"}, {{"Quill, Ada", 0}}, 0,
       "user.ndx: in step with USER.DAT (1 entries, 2 records)\n"},
      {"the same record twice", {"Ada Quill"}, {{"Quill, Ada", 0}, {"Quill, Ada", 0}}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    // The 11 bytes after the last user are less than a record and must not count as one: with
    // three users the file still has 3 records, and an entry at 3072 is past the end although
    // bytes lie there.
    write_file(d / "USER.DAT", user_file_bytes(c.users) + "short piece");
    write_file(d / "user.ndx", user_index(c.entries));
    RunResult r = check(d, {"--data", "USER.DAT", "user.ndx"});
    if (c.out.empty()) {  // equal key and item: the tree itself is at fault
      EXPECT_EQ(r.status, 1);
      // Entry 1 does not sort above entry 0, so the tree check ends the run: this one line is the
      // whole output, with no statistics and no data report after it.
      EXPECT_EQ(r.out, "user.ndx: block 1: entry 1 out of order\n");
      continue;
    }
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, 15), "user.ndx: sound");
    EXPECT_EQ(after_stats(r.out), c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CbtcheckData, AtMostAHandfulOfFaultsThenACount) {
  TempDir d;
  std::vector<std::string> users;
  for (int i = 0; i < 8; ++i) users.push_back("User" + std::to_string(i));
  write_file(d / "USER.DAT", user_file_bytes(users));
  // A sound index without entries leaves all eight users missing. The heading gives the full
  // count, while the list stops after five faults and sums up the other three as "and 3 more".
  write_file(d / "user.ndx", user_index({}));
  RunResult r = check(d, {"-d", "USER.DAT", "user.ndx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_stats(r.out),
            "user.ndx: out of step with USER.DAT (8 faults)\n"
            "  record 0 \"User0\" at 0 is missing from the index\n"
            "  record 1 \"User1\" at 1024 is missing from the index\n"
            "  record 2 \"User2\" at 2048 is missing from the index\n"
            "  record 3 \"User3\" at 3072 is missing from the index\n"
            "  record 4 \"User4\" at 4096 is missing from the index\n"
            "  and 3 more\n"
            "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n");
}

// Where the user file ends in a piece of r bytes, its records may lie r
// bytes on (a header before them), and the names read from whole records
// from byte 0 may hold password bytes: then no key is shown, neither a
// record's nor an entry's (which NAMEDEX made of the same bytes); as
// wrendump hides the bytes. Passwords planted in full 16-byte fields; no
// four bytes of one appear on either stream.
TEST(CbtcheckData, KeysThatMayHoldPasswordsAreHidden) {
  const std::string secrets[] = {"Tr0ub4dor&3xK9!q", "Wq9mZ2kPvX7tLr4s", "Hn3vB8cQ1zYx6Mw0"};
  std::vector<UserBuilder> users;
  for (const char* name : {"Ada Quill", "Bob Stone", "Cy Wren"}) users.emplace_back(name);
  for (size_t i = 0; i < users.size(); ++i) users[i].text(kUsrPwd, kUsrPwdSize, secrets[i]);
  const std::string whole = user_file_bytes(users);
  auto leaks = [&secrets](const std::string& text) {
    for (const std::string& secret : secrets)
      for (size_t i = 0; i + 4 <= secret.size(); ++i)
        if (text.find(secret.substr(i, 4)) != std::string::npos) return secret.substr(i, 4);
    return std::string();
  };
  // An entry whose key is a password, past the end: shown only where the
  // names cannot hold one.
  const std::string planted = "\"" + secrets[0] + "\"";
  struct Case {
    size_t shift;
    bool hidden;
  } cases[] = {
      {0, false},    // whole records
      {16, false},   // the shifted passwords lie past the name
      {940, true},   // over the end of a record into the next one's name
      {952, true},   // at the start of the name
      {980, true},   // inside the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    TempDir d;
    write_file(d / "USER.DAT", std::string(c.shift, '\x01') + whole);
    write_file(d / "user.ndx", user_index({{secrets[0], 999 * 1024}}));
    RunResult r = check(d, {"--data", "USER.DAT", "user.ndx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const std::string report = after_stats(r.out);
    EXPECT_EQ(report.find("(hidden)") != std::string::npos, c.hidden) << report;
    if (c.hidden) {
      EXPECT_EQ(leaks(r.out), "") << report;
      EXPECT_EQ(report.find("  entry 0 (hidden) points at 1022976, past the end of USER.DAT"), report.find('\n') + 1)
          << report;
    } else {
      EXPECT_NE(report.find("  entry 0 " + planted + " points at"), std::string::npos) << report;
      EXPECT_NE(report.find("  record 1 \""), std::string::npos) << report;
    }
  }
}

// SysFile.Dat: Uploads (1) at 0, Utilities (2) after it.
struct FileAreas {
  std::string bytes;
  int32_t second = 0;
  FileAreas() {
    FareaBuilder a("Uploads", 1, 1001), b("Utilities", 2, 1002);
    a.text(kFtTitle, "New uploads").text(kFtDownloadPath, "C:\\FILES\\A1\\");
    bytes = a.bytes();
    // Area records differ in length, so the offset of area 2 cannot be a fixed multiple. The size
    // is taken before area 2 is appended, when it is exactly where that record will start.
    second = int32_t(bytes.size());
    bytes += b.text(kFtApplication, std::string(300, 'x')).bytes();
  }
};

TEST(CbtcheckData, NumberIndexAgainstTheFileAreas) {
  const FileAreas areas;
  // The offset just behind the last byte is the lowest one past the end, so the case using it
  // tests the boundary itself.
  const int32_t end = int32_t(areas.bytes.size());
  struct Case {
    const char* what;
    // NUMBER.FDX maps the area number, padded to five digits, to the byte offset of its record in
    // SysFile.Dat. An offset that starts a record is still a fault if that record's number gives
    // another key, as when "00001" points at area 2.
    std::vector<std::pair<std::string, int32_t>> keys;
    std::string out;
  } cases[] = {
      {"in step", {{"00001", 0}, {"00002", areas.second}},
       "NUMBER.FDX: in step with SysFile.Dat (2 entries, 2 areas)\n"},
      {"an entry past the end", {{"00001", 0}, {"00002", end}},
       "NUMBER.FDX: out of step with SysFile.Dat (2 faults)\n"
       "  entry 1 \"00002\" points at " + std::to_string(end) + ", past the end of SysFile.Dat (" +
           std::to_string(end) + " bytes)\n"
       "  area 2 \"Utilities\" at " + std::to_string(areas.second) + " is missing from the index\n"},
      {"an entry at the wrong record", {{"00001", areas.second}, {"00002", 0}},
       "NUMBER.FDX: out of step with SysFile.Dat (4 faults)\n"
       "  entry 0 \"00001\" points at " + std::to_string(areas.second) +
           ", the record of area 2 \"Utilities\" (key \"00002\")\n"
       "  entry 1 \"00002\" points at 0, the record of area 1 \"Uploads\" (key \"00001\")\n"
       "  area 1 \"Uploads\" at 0 is missing from the index\n"
       "  area 2 \"Utilities\" at " + std::to_string(areas.second) + " is missing from the index\n"},
      {"an entry inside a record", {{"00001", 0}, {"00002", 126}},
       "NUMBER.FDX: out of step with SysFile.Dat (2 faults)\n"
       "  entry 1 \"00002\" points at 126, not the start of an area record\n"
       "  area 2 \"Utilities\" at " + std::to_string(areas.second) + " is missing from the index\n"},
      {"a record missing", {{"00002", areas.second}},
       "NUMBER.FDX: out of step with SysFile.Dat (1 fault)\n"
       "  area 1 \"Uploads\" at 0 is missing from the index\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    write_file(d / "SysFile.Dat", areas.bytes);
    write_file(d / "NUMBER.FDX", area_index_bytes(c.keys));
    RunResult r = check(d, {"--data=SysFile.Dat", "NUMBER.FDX"});
    // The expected text decides the status: "out of step" does not contain "in step", so a report
    // of faults gives 1. A new case must keep to these two wordings.
    EXPECT_EQ(r.status, c.out.find("in step") != std::string::npos ? 0 : 1);
    EXPECT_EQ(after_stats(r.out), c.out);  // no repair line: NAMEDEX rebuilds user.ndx alone
    EXPECT_EQ(r.err, "");
  }
}

TEST(CbtcheckData, NameIndexesAgainstTheAreas) {
  const FileAreas files;
  MareaBuilder chat("Local chat", 1, 2001), mail("Netmail", 2, 2002);
  // Two records back to back form SysMsg.Dat. Its areas carry 2001 and 2002, numbers that no file
  // area has.
  const std::string messages = chat.bytes() + mail.bytes();
  struct Case {
    const char* what;
    const char* index;
    // Items here are record_ids, not offsets. The pairs need not be in key order: "Old" stands
    // last in its list and is still expected as entry 0. Several names may lead to one area; the
    // extra ones are listed as further names without counting as faults, but the area's own name
    // must be there, letter for letter.
    std::vector<std::pair<std::string, int32_t>> keys;
    std::string out;
  } cases[] = {
      {"in step, with further names", "NAME.FDX",
       {{"Uploads", 1001}, {"New", 1001}, {"Utilities", 1002}, {"Tools", 1002}},
       "NAME.FDX: in step with SysFile.Dat (4 entries, 2 areas)\n"
       "  further name \"New\" of area 1 \"Uploads\"\n"
       "  further name \"Tools\" of area 2 \"Utilities\"\n"},
      {"an item of no area", "NAME.FDX", {{"Uploads", 1001}, {"Utilities", 1002}, {"Old", 1003}},
       "NAME.FDX: out of step with SysFile.Dat (1 fault)\n"
       "  entry 0 \"Old\" carries 1003, the record_id of no area\n"},
      // The own name differs in letter case: listed as a further name, and
      // the area's own name is missing.
      {"an own name missing", "NAME.FDX", {{"Uploads", 1001}, {"UTILITIES", 1002}},
       "NAME.FDX: out of step with SysFile.Dat (1 fault)\n"
       "  area 2 \"Utilities\" (record_id 1002) is missing from the index under its own name\n"
       "  further name \"UTILITIES\" of area 2 \"Utilities\"\n"},
      {"the own name at the wrong area", "NAME.FDX", {{"Uploads", 1002}, {"Utilities", 1002}},
       "NAME.FDX: out of step with SysFile.Dat (1 fault)\n"
       "  area 1 \"Uploads\" (record_id 1001) is missing from the index under its own name\n"
       "  further name \"Uploads\" of area 2 \"Utilities\"\n"},
      {"$MATRIX$ in NAME.MDX", "NAME.MDX", {{"$MATRIX$", 0}, {"Local chat", 2001}, {"Netmail", 2002}},
       "NAME.MDX: in step with SysMsg.Dat (3 entries, 2 areas)\n"},
      {"$MATRIX$ in NAME.FDX", "NAME.FDX", {{"$MATRIX$", 0}, {"Uploads", 1001}, {"Utilities", 1002}},
       "NAME.FDX: out of step with SysFile.Dat (1 fault)\n"
       "  entry 0 \"$MATRIX$\" carries 0, the record_id of no area\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    write_file(d / "SysFile.Dat", files.bytes);
    write_file(d / "SysMsg.Dat", messages);
    write_file(d / c.index, area_index_bytes(c.keys));
    // Both data files are written for each case, and only the one belonging to the index is named.
    // This matters for $MATRIX$ with item 0, which is accepted in NAME.MDX and a fault in
    // NAME.FDX.
    const std::string data = std::string(c.index) == "NAME.MDX" ? "SysMsg.Dat" : "SysFile.Dat";
    RunResult r = check(d, {"--data", data, c.index});
    EXPECT_EQ(r.status, c.out.find("in step") != std::string::npos ? 0 : 1);
    EXPECT_EQ(after_stats(r.out), c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CbtcheckData, DataThatCannotBeComparedIsNotChecked) {
  TempDir d;
  write_file(d / "user.ndx", user_index({{"Quill, Ada", 0}}));
  // The same bytes as user.ndx under another name: the index name alone decides whether a data
  // check exists for it.
  write_file(d / "other.ndx", user_index({{"Quill, Ada", 0}}));
  make_dirs(d / "users.dir");
  struct Case {
    // The third case names USER.DAT, which this test never writes, yet expects the message about
    // other.ndx. An index without a data check is thus reported ahead of a data file that does not
    // exist.
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--data", "MISSING.DAT", "user.ndx"}, "cbtcheck: MISSING.DAT: No such file or directory\n"},
      {{"--data", "users.dir", "user.ndx"}, "cbtcheck: users.dir: Is a directory\n"},
      {{"--data", "USER.DAT", "other.ndx"},
       "cbtcheck: other.ndx: no data check for this index (user.ndx, NUMBER.FDX, NAME.FDX, NAME.MDX)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = check(d, c.args);
    EXPECT_EQ(r.status, 2);
    // Both searches must meet at the same place, 8 for "user.ndx: sound": the first colon of the
    // output has to be the one before "sound". A line with a colon printed ahead of it would move
    // the second position.
    EXPECT_EQ(r.out.find(": sound\n"), r.out.find(':'));  // the tree check still ran
    EXPECT_EQ(r.err, c.err);
  }
}

// The sample board: its user file indexed by NAMEDEX, its area indexes as
// shipped; all four in step.
TEST(CbtcheckData, TheSampleBoardIsInStep) {
  TempDir d;
  const std::string sys = std::string(SOURCE_DIR) + "/examples/board/SYS/";
  // The files are copied because NAMEDEX is run in this directory and its user.ndx is read from
  // here; the source tree stays as it was.
  for (const char* name : {"USER.DAT", "SysFile.Dat", "SysMsg.Dat", "NAME.FDX", "NAME.MDX", "NUMBER.FDX"})
    write_file(d / name, read_file(sys + name));
  RunOptions o;
  o.cwd = d.path();
  // The run expected here ends with 1, not 0. It has to come before the loop, whose first pair
  // reads the index it makes.
  ASSERT_EQ(run_program(PROGRAM_NAMEDEX, {"USER.DAT"}, o).status, 1);
  const std::pair<const char*, const char*> pairs[] = {
      {"USER.DAT", "user.ndx"}, {"SysFile.Dat", "NUMBER.FDX"}, {"SysFile.Dat", "NAME.FDX"}, {"SysMsg.Dat", "NAME.MDX"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.second);
    RunResult r = check(d, {"--data", p.first, p.second});
    EXPECT_EQ(r.status, 0) << r.out;
    // A position of 0 means the report starts with this text. The comparison stops at the bracket,
    // so the sample board may gain users or areas without a change here.
    EXPECT_EQ(after_stats(r.out).find(std::string(p.second) + ": in step with " + p.first + " ("), 0u) << r.out;
  }
}

// Data files of gigabytes of zeros (sparse: they cost no disk), checked
// under a memory cap far below what holding every record takes: the same
// report as ever, read one record (or batch) at a time.
TEST(CbtcheckData, LargeDataFilesInBoundedMemory) {
  constexpr size_t kCap = size_t(64) << 20;
  const std::string own_name_missing = "  area 0 \"\" (record_id 0) is missing from the index under its own name\n";
  struct Case {
    const char* data;
    uint64_t size;
    const char* index;
    std::string index_bytes;
    std::string out;
  } cases[] = {
      {"USER.DAT", uint64_t(1) << 30, "user.ndx", user_index({{"Quill, Ada", 0}}),
       "user.ndx: out of step with USER.DAT (2 faults)\n"
       "  entry 0 \"Quill, Ada\" points at 0, record 0, whose key is \"\"\n"
       "  record 0 \"\" at 0 is missing from the index\n"
       "  repair: rebuild it with namedex USER.DAT in the directory of user.ndx\n"},
      // 134217728 bytes: 1065220 areas of 126 bytes, every one missing.
      {"SysFile.Dat", uint64_t(128) << 20, "NUMBER.FDX", area_index_bytes({{"00001", 0}}),
       "NUMBER.FDX: out of step with SysFile.Dat (1065221 faults)\n"
       "  entry 0 \"00001\" points at 0, the record of area 0 \"\" (key \"00000\")\n"
       "  area 0 \"\" at 0 is missing from the index\n"
       "  area 0 \"\" at 126 is missing from the index\n"
       "  area 0 \"\" at 252 is missing from the index\n"
       "  area 0 \"\" at 378 is missing from the index\n"
       "  and 1065216 more\n"},
      // 945195 areas of 142 bytes.
      {"SysMsg.Dat", uint64_t(128) << 20, "NAME.MDX", area_index_bytes({{"Chat", 5}}),
       "NAME.MDX: out of step with SysMsg.Dat (945196 faults)\n"
       "  entry 0 \"Chat\" carries 5, the record_id of no area\n" + own_name_missing + own_name_missing +
           own_name_missing + own_name_missing + "  and 945191 more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TempDir d;
    write_file(d / c.data, "");
    ASSERT_EQ(truncate((d / c.data).c_str(), off_t(c.size)), 0);
    write_file(d / c.index, c.index_bytes);
    RunOptions o;
    o.cwd = d.path();
    RunResult r = run_bounded(PROGRAM_CBTCHECK, {"--data", c.data, c.index}, o, kCap);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_stats(r.out), c.out);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
