// wrendump: each kind of board file, written by the test builders, dumped
// and read back field by field; passwords hidden; broken input giving what
// can be read and one error object; the kind by name or by --type; the
// user file's passwords however it is read; special files, a lost console
// and files of gigabytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/bounded_run.h"
#include "testkit/filedb_builder.h"
#include "testkit/files.h"
#include "testkit/index_image.h"
#include "testkit/menu_builder.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"
#include "testkit/user_builder.h"

namespace {

using Json = nlohmann::json;

// What one run leaves for the tests to look at: the exit status, standard output as one parsed
// value per line, and standard error as plain text. dump() fills in all three.
struct Dump {
  int status = -1;
  std::vector<Json> lines;
  std::string err;
};

// Two lower-case digits per byte, high half first, so "se" gives "7365". The loop variable is
// unsigned: a plain char of 0x90 could be negative and index kDigits out of range. The digits must
// stay lower case, because leaks() searches the output for this text and the search heeds case.
std::string hex_of(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

// Runs wrendump with dir as its working directory, so tests pass bare file names and the messages
// show them bare. Parsing drops the order of keys and the spacing; a test that cares about the
// exact bytes calls run_program itself.
Dump dump(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.cwd = dir.path();
  RunResult r = run_program(PROGRAM_WRENDUMP, args, o);
  Dump d{r.status, {}, r.err};
  std::istringstream in(r.out);
  // Each line of output must be a whole JSON value by itself: parse throws on anything else, an
  // empty line included, and the test fails there. Empty output gives no lines, not an error.
  for (std::string line; std::getline(in, line);) d.lines.push_back(Json::parse(line));
  return d;
}

TEST(Wrendump, FileAreasFieldByField) {
  TempDir d;
  FareaBuilder a("Uploads", 1, 1001), b("Utilities", 2, 1002);
  a.set8(kFareaAccessPriv, 0x10).set32(kFareaSection, 0x20).text(kFtTitle, "New uploads");
  // 300 characters do not fit a length of one byte, so this text shows that application_len and
  // the text after it are read with a wider one.
  a.text(kFtDownloadPath, "C:\\FILES\\A1\\").text(kFtApplication, std::string(300, 'x'));
  // The t between the two high bytes also ends the first hex escape, as it is no hex digit. The
  // three bytes come back as UTF-8: 82 as C3 A9, 74 unchanged, E1 as C3 9F.
  b.set16(kFareaUploadArea, 7).text(kFtHelp, "\x82t\xE1");  // CP437: e-acute, t, sharp s
  // Kept apart because a record is as long as its texts make it: the second record's offset has to
  // equal the size of the first, and no constant gives that.
  const std::string first = a.bytes();
  write_file(d / "SysFile.Dat", first + b.bytes());
  Dump r = dump(d, {"SysFile.Dat"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  const Json& x = r.lines[0];
  EXPECT_EQ(x["type"], "_farea");
  EXPECT_EQ(x["offset"], 0);
  EXPECT_EQ(x["record"], 0);
  EXPECT_EQ(x["name"], "Uploads");
  EXPECT_EQ(x["number"], 1);
  EXPECT_EQ(x["record_id"], 1001);
  EXPECT_EQ(x["access_priv"], 0x10);
  EXPECT_EQ(x["section"], 0x20);
  EXPECT_EQ(x["title"], "New uploads");
  EXPECT_EQ(x["title_len"], 11);
  EXPECT_EQ(x["download_path"], "C:\\FILES\\A1\\");
  EXPECT_EQ(x["application"], std::string(300, 'x'));
  EXPECT_EQ(x["application_len"], 300);
  EXPECT_EQ(x["unused_106"], std::string(40, '0'));
  const Json& y = r.lines[1];
  EXPECT_EQ(y["offset"], first.size());
  EXPECT_EQ(y["record"], 1);
  EXPECT_EQ(y["upload_area"], 7);
  EXPECT_EQ(y["help"], "\xC3\xA9t\xC3\x9F");
  // A text that was never set comes back as an empty string, not as null and not as a missing key.
  EXPECT_EQ(y["title"], "");
}

TEST(Wrendump, MessageAreasWithTheirScanList) {
  TempDir d;
  MareaBuilder m("Sysop echo", 3, 2003);
  m.echo_tag("SYSOPS").address(1, 120, 45, 0).text(kMtPath, "C:\\MSG\\SYSOP\\").text(kMtOrigin, "The Cellar");
  // The negative net is here for the sign: read as unsigned, -2 would come out as a large positive
  // number. 300 does the same for a node number too big for one byte.
  m.scan = {{120, 1}, {-2, 300}};
  write_file(d / "SYSMSG.DAT", m.bytes());
  Dump r = dump(d, {"SYSMSG.DAT"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 1u);
  const Json& x = r.lines[0];
  EXPECT_EQ(x["type"], "_marea");
  EXPECT_EQ(x["name"], "Sysop echo");
  EXPECT_EQ(x["echo_tag"], "SYSOPS");
  EXPECT_EQ(x["number"], 3);
  EXPECT_EQ(x["record_id"], 2003);
  // The four numbers given to address() are printed in the form zone:net/node.point, so 1, 120,
  // 45, 0 become 1:120/45.0.
  EXPECT_EQ(x["area_address"], "1:120/45.0");
  EXPECT_EQ(x["path"], "C:\\MSG\\SYSOP\\");
  EXPECT_EQ(x["origin"], "The Cellar");
  EXPECT_EQ(x["scan_count"], 2);
  EXPECT_EQ(x["scan"], Json::parse(R"([{"net":120,"node":1},{"net":-2,"node":300}])"));
  // The file holds this one record only, so the length, scan list and texts included, must be that
  // of the whole file.
  EXPECT_EQ(x["record_length"], m.bytes().size());
}

TEST(Wrendump, OldAreaFile) {
  TempDir d;
  OareaBuilder o;
  // Unlike the newer area records, the texts here lie in fields of fixed size, which is why text()
  // takes a size as well as an offset.
  o.set16(kOareaMenu, 5).text(kOareaFileTitle, kOareaFileTitleSize, "Old files");
  o.text(kOareaMsgPath, kOareaMsgPathSize, "C:\\MSG\\1\\").set32(kOareaMsgEditLock, 9);
  // The number in the name may hold a letter: 1F here is told as the same kind of file as
  // SYSTEM01.DAT in the other tests.
  write_file(d / "SYSTEM1F.DAT", o.bytes());
  Dump r = dump(d, {"SYSTEM1F.DAT"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0]["type"], "_oarea");
  EXPECT_EQ(r.lines[0]["menu"], 5);
  EXPECT_EQ(r.lines[0]["file_title"], "Old files");
  EXPECT_EQ(r.lines[0]["msg_path"], "C:\\MSG\\1\\");
  EXPECT_EQ(r.lines[0]["msg_edit_lock"], 9);
  EXPECT_EQ(r.lines[0]["download_path"], "");
}

TEST(Wrendump, UsersOfBothFormsWithoutPasswords) {
  TempDir d;
  // The two records differ in form by the marker alone: wren_marker() is called on the second
  // only, and the dump must call the first "previous" and the second "current". The fields that
  // follow depend on that choice: lastread shows in the previous form, address in the current one,
  // and neither in both.
  UserBuilder old_form("Ada Quill"), current("Bob Stone");
  old_form.text(kUsrPwd, kUsrPwdSize, "secret").lastread(3, 77).set16(kUsrTimes, 12);
  current.text(kUsrPwd, kUsrPwdSize, "\x90\x91zz").wren_marker().set32(kUsrCallerId, 4242);
  // The offset is in bytes and the elements take two each, so + 2 sets the second element, read
  // back below as my_file_section[1].
  current.text(kUsrAddress, kUsrAddressSize, "1 Mill Lane").set16(kUsrMyFileSection + 2, 9);
  const std::string file = user_file_bytes({old_form, current});
  write_file(d / "USER.DAT", file);
  Dump r = dump(d, {"USER.DAT"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  const Json& a = r.lines[0];
  EXPECT_EQ(a["form"], "previous");
  EXPECT_EQ(a["name"], "Ada Quill");
  EXPECT_EQ(a["password"], "(hidden)");
  EXPECT_EQ(a["times"], 12);
  EXPECT_EQ(a["lastread"].size(), 256u);
  EXPECT_EQ(a["lastread"][3], 77);
  EXPECT_FALSE(a.contains("address"));
  const Json& b = r.lines[1];
  EXPECT_EQ(b["offset"], 1024);
  EXPECT_EQ(b["form"], "current");
  EXPECT_EQ(b["caller_id"], 4242);
  EXPECT_EQ(b["address"], "1 Mill Lane");
  EXPECT_EQ(b["my_file_section"][1], 9);
  EXPECT_EQ(b["wren_id"], "5752454e");
  EXPECT_FALSE(b.contains("lastread"));
  // The whole line is searched, not just the password field, so that the bytes cannot slip out
  // through a neighbouring field or a raw dump of the record either.
  for (const Json& line : r.lines) {
    const std::string text = line.dump();
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("736563726574"), std::string::npos);  // not as hex either
  }
}

TEST(Wrendump, FileDatabaseInWalkOrder) {
  TempDir d;
  FileDbBuilder db;
  // add() returns the entry's offset in filesbbs.dat, which is what area() and link() take and
  // what the dump shows as first_entry, next_entry and offset.
  const uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", 0x01).description("first"));
  // Lies between the two entries of area 1 but is on no chain that the area file leads to. The
  // dump must follow the links from A1.ZIP to A9.ZIP and pass this one over, hence three lines and
  // not four.
  db.add(FdbEntryBuilder(2, "B1.ZIP", 0x01));
  const uint32_t a9 = db.add(FdbEntryBuilder(1, "A9.ZIP", 0x01).description("later").extra_text("x"));
  db.link(a1, a9);
  db.area(1, a1);
  db.write(d.path());
  // Only the area file is named; the entries are read from filesbbs.dat beside it, and each area
  // is followed by its own entries.
  Dump r = dump(d, {"filesbbs.adx"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0]["type"], "_fdb_area");
  EXPECT_EQ(r.lines[0]["area"], 1);
  EXPECT_EQ(r.lines[0]["first_entry"], a1);
  EXPECT_EQ(r.lines[1]["file_name"], "A1.ZIP");
  EXPECT_EQ(r.lines[1]["description"], "first");
  EXPECT_EQ(r.lines[1]["next_entry"], a9);
  EXPECT_EQ(r.lines[2]["offset"], a9);
  EXPECT_EQ(r.lines[2]["file_name"], "A9.ZIP");
  EXPECT_EQ(r.lines[2]["extra_text"], "x");
}

TEST(Wrendump, MenusOfBothLayouts) {
  TempDir d;
  MenuItemSpec item;
  item.prompt = "Messages";
  item.command = 0x10F4;
  item.lock = 3;
  MenuItemSpec door;
  door.prompt = "Door";
  door.argument = "DOOR.BAT";
  write_file(d / "ENGLISH.MNU", build_menu_file({{std::string("Main"), {item, door}}}));
  // The old layout is given no title, so the title is checked for the current layout only.
  write_file(d / "OLD.MNU", build_old_menu_file({{std::nullopt, {item}}}));
  for (const char* name : {"ENGLISH.MNU", "OLD.MNU"}) {
    SCOPED_TRACE(name);
    const bool old = std::string(name) == "OLD.MNU";
    Dump r = dump(d, {name});
    EXPECT_EQ(r.status, 0);
    // One object for the file, one for each menu the layout has room for, used or not, and one for
    // each item. With a single menu filled that makes 1 + 9 + 1 = 11 lines for the old layout and
    // 1 + 15 + 2 = 18 for the current one.
    ASSERT_EQ(r.lines.size(), size_t(old ? 1 + 9 + 1 : 1 + 15 + 2));
    EXPECT_EQ(r.lines[0]["layout"], old ? "old" : "current");
    EXPECT_EQ(r.lines[1]["count"], old ? 1 : 2);
    if (!old) {
      EXPECT_EQ(r.lines[1]["title"], "Main");
    }
    const Json& it = r.lines[2];
    EXPECT_EQ(it["type"], "menu_item");
    EXPECT_EQ(it["prompt"], "Messages");
    EXPECT_EQ(it["command"], 0x10F4);
    EXPECT_EQ(it["lock"], 3);
    // Not set in this test: 0x50 is what the builder puts in when an item says nothing about its
    // privilege.
    EXPECT_EQ(it["priv"], 0x50);
    // An item without an argument gives null, so that it can be told from an item whose argument
    // is an empty text.
    EXPECT_TRUE(it["argument"].is_null());
    if (!old) {
      EXPECT_EQ(r.lines[3]["argument"], "DOOR.BAT");
    }
  }
}

TEST(Wrendump, IndexEntriesInKeyOrder) {
  TempDir d;
  // The keys are handed over out of order, so the order below has to come from the index and not
  // from the order of this list.
  write_file(d / "NUMBER.FDX", area_index_bytes({{"00002", 186}, {"00001", 0}, {"00003", 399}}, 2));
  Dump r = dump(d, {"NUMBER.FDX"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0]["type"], "control_record");
  EXPECT_EQ(r.lines[0]["blksize"], 512);
  const char* keys[] = {"00001", "00002", "00003"};
  const int items[] = {0, 186, 399};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.lines[1 + i]["key"], keys[i]);
    EXPECT_EQ(r.lines[1 + i]["item"], items[i]);
    EXPECT_EQ(r.lines[1 + i]["entry"], i);
  }
}

TEST(Wrendump, ParameterFilesOfBothVersions) {
  TempDir d;
  PrmBuilder v18(18);
  v18.address(kPrmAddress, 1, 120, 45, 0).u16(kPrmMaxBaud, 19200).str(kPrmSystemPath, "C:\\SYS\\");
  // The texts are reached through slots of two bytes, so + 2 is the second language. The first
  // slot is left unset and must come back as null, not as an empty string.
  v18.str(kPrmLanguage + 2, "FRENCH");
  PrmBuilder v17(17);
  // Version 17 has its own offsets. The system path is the sixth two-byte slot counted from the
  // init string, 2 * 5 = 10 bytes on, and must still be dumped under the same key as in version
  // 18.
  v17.u16(kPrmMaxBaud, 2400).str(kPrm17InitString + 2 * 5, "C:\\OLD\\");
  write_file(d / "BBS.PRM", v18.bytes());
  write_file(d / "OLD.PRM", v17.bytes());
  // Both files go into one run: the lines follow the order of the arguments, and the version is
  // settled for each file by itself.
  Dump r = dump(d, {"BBS.PRM", "OLD.PRM"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0]["version"], 18);
  EXPECT_EQ(r.lines[0]["address"][0], "1:120/45.0");
  EXPECT_EQ(r.lines[0]["max_baud"], 19200);
  EXPECT_EQ(r.lines[0]["system_path"], "C:\\SYS\\");
  EXPECT_EQ(r.lines[0]["language"][1], "FRENCH");
  EXPECT_TRUE(r.lines[0]["language"][0].is_null());
  EXPECT_EQ(r.lines[1]["version"], 17);
  EXPECT_EQ(r.lines[1]["max_baud"], 2400);
  EXPECT_EQ(r.lines[1]["system_path"], "C:\\OLD\\");
}

// Broken files: what could be read, then one error object at the offset
// where reading stopped; exit 1.
TEST(Wrendump, BrokenInputStopsWithAnErrorObject) {
  const std::string area = FareaBuilder("Uploads", 1, 1001).text(kFtTitle, "New uploads").bytes();
  const std::string user = user_file_bytes(std::vector<std::string>{"Ada Quill"});
  std::string index = area_index_bytes({{"00001", 0}});
  // With blocks of 512 bytes, leaf 7 would start at 3584, which is also the offset the error must
  // give. The control record itself can still be read, so one record comes before the error.
  image_put32(&index, 10, 7);  // first_leaf past the end
  // Must follow the patch: the parity covers the changed bytes, and the leaf number should be the
  // only thing wrong with this index.
  image_fix_parity(&index);
  struct Case {
    const char* name;
    std::string bytes;
    // How many good objects come before the error object. A record cut short can still count: the
    // area file that lacks its last 3 bytes gives its record first and then the error.
    size_t records;
    // Where reading stopped. For 100 stray bytes after an area it is the start of the stray part,
    // for the cut texts the end of the file. In the menu case the bytes F0 00 put the item at 240,
    // while the file is only 8 + 86 = 94 bytes long, so the error names 240.
    uint64_t offset;
    std::string error;
  } cases[] = {
      {"SysFile.Dat", area + area.substr(0, 100), 1, area.size(), "100 bytes, fewer than a fixed part of 126"},
      {"SysFile.Dat", area.substr(0, area.size() - 3), 1, area.size() - 3,
       "the file ends inside the record's trailing texts"},
      {"USER.DAT", user + "abc", 1, 1024, "3 bytes, fewer than a record of 1024"},
      {"SYSTEM01.DAT", std::string(100, 'x'), 0, 0, "fewer than the 512 bytes of a record"},
      {"NAME.FDX", index, 1, 7 * 512, "leaf 7 outside the file"},
      {"BBS.PRM", std::string(1, '\x13'), 0, 0, "version byte 19, neither 17 nor 18"},
      {"ENGLISH.MNU", std::string("\x06\x00\x01\x00\xF0\x00\x05\x00", 8) + std::string(86, '\0'), 2, 240,
       "item 0 of menu 0 runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.error);
    TempDir d;
    write_file(d / c.name, c.bytes);
    Dump r = dump(d, {c.name});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines.size(), c.records + 1);
    const Json& e = r.lines.back();
    EXPECT_EQ(e["type"], "error");
    EXPECT_EQ(e["offset"], c.offset);
    EXPECT_EQ(e["error"], c.error);
  }
}

TEST(Wrendump, TheKindByNameOrType) {
  TempDir d;
  write_file(d / "areas.bin", FareaBuilder("Uploads", 1, 1001).bytes());
  Dump named = dump(d, {"areas.bin"});
  // Status 2 means that the file was not dumped at all, and the reason is on standard error.
  // Status 1 is for a file that was read in part and ended in an error object.
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, "wrendump: areas.bin: cannot tell the kind of file from its name; give --type\n");
  Dump typed = dump(d, {"--type", "sysfile", "areas.bin"});
  EXPECT_EQ(typed.status, 0);
  ASSERT_EQ(typed.lines.size(), 1u);
  EXPECT_EQ(typed.lines[0]["name"], "Uploads");
  Dump missing = dump(d, {"-t", "user", "missing.dat"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "wrendump: missing.dat: No such file or directory\n");
  Dump wrong = dump(d, {"-t", "nonsense", "areas.bin"});
  EXPECT_EQ(wrong.status, 2);
  // --help and --version answer on standard output and read nothing.
  const auto before = read_tree(d.path());
  RunOptions o;
  o.cwd = d.path();
  // A file that could be named is passed along with --help, to show that the option wins and the
  // file is left alone.
  RunResult help = run_program(PROGRAM_WRENDUMP, {"--help", "areas.bin"}, o);
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // help begins with the usage line and leaves the rest of its text free to change.
  EXPECT_EQ(help.out.rfind("usage: wrendump [-t KIND] FILE...\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  RunResult version = run_program(PROGRAM_WRENDUMP, {"--version"}, o);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "wrendump (wrenutil) 2.37\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(read_tree(d.path()), before);
}

// The last-read file and the file list, byte for byte: a sample, a cut
// entry, an empty file, CR LF and LF-only lines, a line past the cap, and
// --type for a name that tells nothing.
TEST(Wrendump, LastReadFilesAndFileListsExactly) {
  // The length is given because the bytes hold zeros, at which a plain literal would end. An entry
  // is 8 bytes, low byte first: 78 56 34 12 is 0x12345678 = 305419896, then 5 and 5. The second
  // entry has the largest values, 4294967295 and 65535, which would turn negative if read as
  // signed.
  const std::string lread("\x78\x56\x34\x12\x05\x00\x05\x00\xFF\xFF\xFF\xFF\xFF\xFF\x07\x00", 16);
  // Exactly the longest line allowed, 65536 bytes without its line end. It passes with CR LF after
  // it; with one more character it is an error, placed at the start of the line: offset 3, after
  // "ok" and its LF.
  const std::string cap(64 * 1024, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string bytes;
    int status;
    // The whole of standard output, compared as text, so the order of the keys counts too. Offsets
    // include the line ends: "A.ZIP  Tools" is 12 bytes and CR LF 2, so the next line is at 14;
    // "B.ZIP" and LF take 6, giving 20; the empty line's CR LF gives 22. A last line without a
    // line end still counts, with crlf false.
    std::string out;
  } cases[] = {
      {"LREAD.DAT", {}, lread, 0,
       "{\"file\":\"LREAD.DAT\",\"type\":\"lread_entry\",\"offset\":0,\"record\":0,\"caller_id\":305419896,"
       "\"lastread\":5,\"lastread_again\":5}\n"
       "{\"file\":\"LREAD.DAT\",\"type\":\"lread_entry\",\"offset\":8,\"record\":1,\"caller_id\":4294967295,"
       "\"lastread\":65535,\"lastread_again\":7}\n"},
      {"lread.dat", {}, lread.substr(0, 11), 1,
       "{\"file\":\"lread.dat\",\"type\":\"lread_entry\",\"offset\":0,\"record\":0,\"caller_id\":305419896,"
       "\"lastread\":5,\"lastread_again\":5}\n"
       "{\"file\":\"lread.dat\",\"type\":\"error\",\"offset\":8,\"error\":\"3 bytes, fewer than an entry of 8\"}\n"},
      {"LREAD.DAT", {}, "", 0, ""},
      {"last.bin", {"--type", "lread"}, lread.substr(0, 8), 0,
       "{\"file\":\"last.bin\",\"type\":\"lread_entry\",\"offset\":0,\"record\":0,\"caller_id\":305419896,"
       "\"lastread\":5,\"lastread_again\":5}\n"},
      {"FILES.BBS", {}, "A.ZIP  Tools\r\nB.ZIP\n\r\n\x82t\xE1", 0,
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":0,\"record\":0,\"text\":\"A.ZIP  Tools\","
       "\"crlf\":true}\n"
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":14,\"record\":1,\"text\":\"B.ZIP\","
       "\"crlf\":false}\n"
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":20,\"record\":2,\"text\":\"\","
       "\"crlf\":true}\n"
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":22,\"record\":3,\"text\":\"\xC3\xA9t\xC3\x9F\","
       "\"crlf\":false}\n"},
      {"files.bbs", {}, "", 0, ""},
      {"list.txt", {"-t", "filesbbs"}, "one\r\n", 0,
       "{\"file\":\"list.txt\",\"type\":\"files_bbs_line\",\"offset\":0,\"record\":0,\"text\":\"one\","
       "\"crlf\":true}\n"},
      {"FILES.BBS", {}, cap + "\r\n", 0,
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":0,\"record\":0,\"text\":\"" + cap +
           "\",\"crlf\":true}\n"},
      {"FILES.BBS", {}, "ok\n" + cap + "y\r\n", 1,
       "{\"file\":\"FILES.BBS\",\"type\":\"files_bbs_line\",\"offset\":0,\"record\":0,\"text\":\"ok\","
       "\"crlf\":false}\n"
       "{\"file\":\"FILES.BBS\",\"type\":\"error\",\"offset\":3,\"error\":\"a line longer than 65536 bytes\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.bytes.size()));
    TempDir d;
    write_file(d / c.name, c.bytes);
    std::vector<std::string> args = c.args;
    args.push_back(c.name);
    RunOptions o;
    o.cwd = d.path();
    RunResult r = run_program(PROGRAM_WRENDUMP, args, o);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Holds for the cases with status 1 too: a broken file is reported by the error object on
    // standard output and by nothing else.
    EXPECT_EQ(r.err, "");
  }
}

// The user file's passwords never show, however its records lie or the file
// is read: two passwords planted in full 16-byte fields (one of each form);
// no four bytes of either appear on standard output or error, as text or as
// hex. Other kinds than the user records are refused on the user file,
// under any name that leads to it.
TEST(Wrendump, PasswordsStayHiddenHoweverTheUserFileIsRead) {
  const std::string secrets[] = {"Tr0ub4dor&3xK9!q", "Wq0uL3wLyI1jPl3d"};
  UserBuilder old_form("Ada Quill"), current("Bob Stone");
  old_form.text(kUsrPwd, kUsrPwdSize, secrets[0]);
  current.text(kUsrPwd, kUsrPwdSize, secrets[1]).wren_marker();
  const std::string users = user_file_bytes({old_form, current});
  // Puts filler in front, so that the records as read no longer line up with the records as
  // written and the passwords fall into fields that are normally shown. The filler is not zero, so
  // it does not look like empty space.
  auto shifted = [&users](size_t by) { return std::string(by, '\x01') + users; };
  // Gives the first four-byte piece found, or an empty string when there is none; comparing with
  // "" then makes a failing test print the piece. A secret of 16 bytes has 13 such pieces, so a
  // password torn over two fields is still noticed as long as four bytes stay together.
  auto leaks = [&secrets](const std::string& text) {
    for (const std::string& secret : secrets)
      for (size_t i = 0; i + 4 <= secret.size(); ++i) {
        const std::string piece = secret.substr(i, 4);
        const std::string hex = hex_of(piece);
        if (text.find(piece) != std::string::npos || text.find(hex) != std::string::npos) return piece;
      }
    return std::string();
  };
  const std::string refused =
      ": the user file, dumped as user records only (read any other way, its passwords would show)\n";
  struct Case {
    std::string what;
    std::string name, bytes;
    std::vector<std::string> args;
    // The name the message must use is the one wrendump was led to, not the one the file was
    // written under: areas.bin for the symlink, copy.bin for the hard link, filesbbs.dat for the
    // entries.
    std::string refused_name;  // "": dumped as user records
    // Extra set-up for a case, run once the user file is written, since a hard link needs a file
    // to link to. It returns nothing because ASSERT_EQ may only be used in a function returning
    // void.
    std::function<void(const TempDir&)> plant = nullptr;
  };
  std::vector<Case> cases = {
      {"whole records", "USER.DAT", users, {"USER.DAT"}, ""},
      {"shifted by a header of 16 bytes", "USER.DAT", shifted(16), {"USER.DAT"}, ""},
      {"shifted by 300", "USER.DAT", shifted(300), {"USER.DAT"}, ""},
      {"shifted by 950: over into the next record", "USER.DAT", shifted(950), {"USER.DAT"}, ""},
      {"shifted by 1000", "user.dat", shifted(1000), {"user.dat"}, ""},
      {"cut inside a password", "USER.DAT", users.substr(0, kUsrSize + 80), {"USER.DAT"}, ""},
      {"cut past a password", "USER.DAT", users.substr(0, kUsrSize + 100), {"USER.DAT"}, ""},
      {"--type user on another name", "backup.bin", shifted(16), {"-t", "user", "backup.bin"}, ""},
      {"USER.OLD as area records", "user.old", users, {"-t", "sysfile", "user.old"}, "user.old"},
      {"a symlink to it", "USER.DAT", users, {"-t", "sysfile", "areas.bin"}, "areas.bin",
       [](const TempDir& d) { ASSERT_EQ(symlink("USER.DAT", (d / "areas.bin").c_str()), 0); }},
      {"a hard link to it", "USER.DAT", users, {"-t", "index", "copy.bin"}, "copy.bin",
       [](const TempDir& d) { ASSERT_EQ(link((d / "USER.DAT").c_str(), (d / "copy.bin").c_str()), 0); }},
      {"the file database's entries linked to it", "USER.DAT", users, {"filesbbs.adx"}, "filesbbs.dat",
       [](const TempDir& d) {
         // The area file has to be a proper one that leads on to the entries; otherwise
         // filesbbs.dat might never be opened and nothing would be tested.
         write_file(d / "filesbbs.adx", fdb_area_bytes(0, 16));
         ASSERT_EQ(symlink("USER.DAT", (d / "filesbbs.dat").c_str()), 0);
       }},
  };
  // Here the file has its own name and only --type disagrees: an explicit type must not override
  // the refusal.
  for (const char* kind : {"prm", "sysfile", "sysmsg", "system", "filedb", "menu", "index"})
    cases.push_back({std::string("--type ") + kind, "USER.DAT", shifted(16), {"-t", kind, "USER.DAT"}, "USER.DAT"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    write_file(d / c.name, c.bytes);
    if (c.plant) c.plant(d);
    RunOptions o;
    o.cwd = d.path();
    RunResult r = run_program(PROGRAM_WRENDUMP, c.args, o);
    EXPECT_EQ(leaks(r.out), "");
    EXPECT_EQ(leaks(r.err), "");
    if (c.refused_name.empty()) {
      EXPECT_EQ(r.status, c.bytes.size() % kUsrSize ? 1 : 0);
      // One line for each whole record and one error object for a rest. Shifted by 16 the file is
      // 2064 bytes: two records and 16 bytes left, so three lines and status 1. Cut at 1024 + 80
      // it gives one record and one error.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), long(c.bytes.size() / kUsrSize + (c.bytes.size() % kUsrSize != 0)));
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "wrendump: " + c.refused_name + refused);
    }
  }
}

// Every name wrendump reads may have been planted: a FIFO or a directory
// under the name of each kind it reads (and of filesbbs.dat, which the area
// file leads to) is refused at once, naming the file and why; status 2. A
// hang fails the run (timeout) instead of blocking it.
TEST(Wrendump, SpecialFilesAreRefusedWithoutBlocking) {
  const std::string names[] = {"BBS.PRM",      "SysFile.Dat", "SysMsg.Dat", "SYSTEM01.DAT", "USER.DAT",
                               "filesbbs.adx", "filesbbs.dat", "ENGLISH.MNU", "NAME.FDX"};
  for (bool fifo : {true, false}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name + (fifo ? " as a FIFO" : " as a directory"));
      TempDir d;
      // The area file is an ordinary one here, so that the run gets as far as opening
      // filesbbs.dat; the message must then name that file and not the argument.
      if (name == "filesbbs.dat") write_file(d / "filesbbs.adx", fdb_area_bytes(1, 0));
      // Nothing ever opens the other end, so a plain open for reading would wait for a writer that
      // never comes.
      if (fifo)
        ASSERT_EQ(mkfifo((d / name).c_str(), 0600), 0);
      else
        make_dirs(d / name);
      RunOptions o;
      o.cwd = d.path();
      RunResult r = run_bounded(PROGRAM_WRENDUMP, {name == "filesbbs.dat" ? "filesbbs.adx" : name}, o);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "wrendump: " + name + ": " +
                           (fifo ? "not a regular file (a FIFO, device or socket)\n" : "Is a directory\n"));
    }
  }
}

// Every way a file is not dumped: status 2, nothing on standard output, and
// on standard error the file as a host path (a DOS path is named as the
// file it leads to) and why; every file as it was.
TEST(Wrendump, EachFailureIsSaidWithItsHostPath) {
  TempDir d;
  write_file(d / "SYS/areas.bin", FareaBuilder("Uploads", 1, 1001).bytes());
  write_file(d / "SYS/USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill"}));
  make_dirs(d / "SYS/NAME.FDX");
  write_file(d / "LANG/BIG.MNU", "");
  // Makes the empty file 2 MiB long without writing anything, which is above the limit of 1 MiB
  // for a menu file.
  ASSERT_EQ(truncate((d / "LANG/BIG.MNU").c_str(), off_t(2) << 20), 0);
  const std::string sys = d / "SYS/";
  const std::string refused =
      ": the user file, dumped as user records only (read any other way, its passwords would show)\n";
  // The DOS paths are spelled in another case than the files on disk, and the message must show
  // the name on disk: AREAS.BIN becomes areas.bin, name.fdx becomes NAME.FDX. A missing file has
  // no such name, so it keeps the spelling it was asked for.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-t", "user", "C:\\SYS\\MISSING.DAT"}, "wrendump: " + sys + "MISSING.DAT: No such file or directory\n"},
      {{"C:\\SYS\\AREAS.BIN"},
       "wrendump: " + sys + "areas.bin: cannot tell the kind of file from its name; give --type\n"},
      {{"C:\\SYS\\name.fdx"}, "wrendump: " + sys + "NAME.FDX: Is a directory\n"},
      {{"-t", "sysfile", "C:\\SYS\\user.dat"}, "wrendump: " + sys + "USER.DAT" + refused},
      {{"C:\\LANG\\BIG.MNU"}, "wrendump: " + d / "LANG/BIG.MNU: larger than 1 MiB\n"},
  };
  const auto before = read_tree(d.path());
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(args.back());
    RunOptions o;
    o.cwd = d.path();
    o.env = {{"WREN_DRIVE_C", d.path()}};
    RunResult r = run_program(PROGRAM_WRENDUMP, args, o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(read_tree(d.path()), before);
  }
}

// Each file operation of a dump failing in turn (wrendump built with the
// fault hook), for every kind of the sample board: a run either gives what
// a clean one gives, or fails (1: what was read and an error object; 2:
// nothing) and says so on standard error, naming the file as a host path
// and the system's reason; a failed read is never passed off as a broken
// file.
TEST(Wrendump, EachFailedFileOperationNamesItsFile) {
  TempDir d;
  const std::string board = std::string(SOURCE_DIR) + "/examples/board/";
  for (const char* name : {"BBS.PRM", "OLD.PRM", "SYS/SysFile.Dat", "SYS/SysMsg.Dat", "SYS/USER.DAT",
                           "SYS/filesbbs.adx", "SYS/filesbbs.dat", "SYS/NAME.FDX", "LANG/ENGLISH.MNU",
                           "OLD/SYSTEM01.DAT"})
    write_file(d / name, read_file(board + name));
  // filesbbs.dat is copied but not listed, as it is read by way of filesbbs.adx.
  const char* const files[] = {"C:\\BBS.PRM", "C:\\OLD.PRM", "C:\\SYS\\SysFile.Dat", "C:\\SYS\\SysMsg.Dat",
                               "C:\\SYS\\USER.DAT", "C:\\SYS\\filesbbs.adx", "C:\\SYS\\NAME.FDX",
                               "C:\\LANG\\ENGLISH.MNU", "C:\\OLD\\SYSTEM01.DAT"};
  for (const char* file : files) {
    RunOptions o;
    o.cwd = d.path();
    o.env = {{"WREN_DRIVE_C", d.path()}};
    // Other faults set in the environment of the test run would fire as well and blur which
    // operation failed.
    o.unset = {"WREN_FAULT_ALLOC_AT", "WREN_FAULT_KILL_AT", "WREN_FAULT_TEAR_AT", "WREN_FAULT_RUN_AT"};
    // The standard to compare with, taken from the ordinary program before WREN_FAULT_AT is set.
    // It must succeed, or the comparison below would mean nothing.
    const RunResult clean = run_program(PROGRAM_WRENDUMP, {file}, o);
    ASSERT_EQ(clean.status, 0) << file;
    int k = 1;
    // Fails the first operation, then the second, and so on, until k is beyond the last one the
    // run makes and nothing fires. The limit of 200 only keeps the loop from running on for ever.
    for (; k < 200; ++k) {
      SCOPED_TRACE(std::string(file) + " k=" + std::to_string(k));
      o.env["WREN_FAULT_AT"] = std::to_string(k);
      o.env["WREN_FAULT_MARK"] = d / "fired";
      // A marker left from the round before would look like a fault that fired, and the loop would
      // not see its end.
      remove((d / "fired").c_str());
      const RunResult r = run_program(PROGRAM_WRENDUMP_FAULTY, {file}, o);
      if (!file_exists(d / "fired")) break;
      // A failure the program can do without is allowed, but then the output must be the same to
      // the byte: success with less output is not accepted.
      if (r.status == 0) {
        EXPECT_EQ(r.out, clean.out);
        EXPECT_EQ(r.err, clean.err);
        continue;
      }
      EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status;
      // These are the messages for a file that is really cut short or empty. A read that failed
      // must not be taken for the end of the file and reported so.
      EXPECT_EQ(r.out.find("the file ends inside"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("no version byte"), std::string::npos) << r.out;
      // The last line names the file (filesbbs.adx leads to filesbbs.dat too).
      const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
      EXPECT_EQ(last.rfind("wrendump: " + d.path() + "/", 0), 0u) << r.err;
      EXPECT_NE(last.find("Input/output error"), std::string::npos) << r.err;
    }
    // k stops one past the last fault that fired, so more than 3 means at least three did. Without
    // this a build in which the hook never fires would pass.
    EXPECT_GT(k, 3) << file;
  }
}

// A lost console is a failure said on standard error, not a death by
// SIGPIPE: standard output closed, or a pipe whose reader is gone.
TEST(Wrendump, ALostConsoleFailsWithoutDying) {
  TempDir d;
  write_file(d / "USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill"}));
  // True closes standard output before the run, so writing fails on the descriptor; false leaves a
  // pipe with no reader. The system's reason tells the two apart.
  const std::pair<bool, const char*> cases[] = {{true, "Bad file descriptor"}, {false, "Broken pipe"}};
  for (const auto& [closed, why] : cases) {
    SCOPED_TRACE(why);
    RunResult r = run_without_stdout(PROGRAM_WRENDUMP, {"USER.DAT"}, d.path(), closed);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("wrendump: standard output: ") + why + "\n");
  }
}

// Files of gigabytes (sparse: they cost no disk) under a memory cap far
// below their size: each kind ends as it does on a small file. The file
// database's entries run a million long before an entry of another area
// ends the walk, beyond what keeping every step of the walk would fit in
// (a thousand under AddressSanitizer, which runs without the cap).
TEST(Wrendump, FilesOfGigabytesInBoundedMemory) {
  // The type is widened before the shift, as 3 << 30 does not fit an int of 32 bits. The size is
  // also past what a signed 32-bit offset can hold.
  constexpr uint64_t kHuge = uint64_t(3) << 30;
  constexpr size_t kCap = size_t(64) << 20;
  const uint64_t entries = kMemoryCapWorks ? 1000000 : 1000;
  // The files are nothing but zeros. A version byte of 0 is neither 17 nor 18, and FILES.BBS is
  // one line without an end, far over the 65536 bytes allowed, so both end in an error object. The
  // menu and the index are refused for their size.
  struct Case {
    std::string name;
    int status;
    std::string err;
  } cases[] = {
      {"BBS.PRM", 1, ""},
      {"SYSTEM01.DAT", 1, ""},
      {"ENGLISH.MNU", 2, "wrendump: ENGLISH.MNU: larger than 1 MiB\n"},
      {"NAME.FDX", 2, "wrendump: NAME.FDX: larger than 64 MiB\n"},
      {"filesbbs.dat", 0, ""},
      {"FILES.BBS", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    write_file(d / c.name, "");
    ASSERT_EQ(truncate((d / c.name).c_str(), off_t(kHuge)), 0);
    // The zeros read as one entry of area 0 after another. The entry written after them has a
    // different area, which ends the walk properly, so the status is 0.
    if (c.name == "filesbbs.dat") {
      write_file(d / "filesbbs.adx", fdb_area_bytes(0, 0));
      uint8_t other[kFdbEntryFixedSize] = {};
      other[kFdbEntryArea] = 1;
      // Opened for update: mode "wb" would cut the file to nothing and lose its size.
      FILE* dat = std::fopen((d / c.name).c_str(), "r+b");
      ASSERT_EQ(std::fseek(dat, long(entries * kFdbEntryFixedSize), SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(other, 1, sizeof other, dat), sizeof other);
      std::fclose(dat);
    }
    RunOptions o;
    o.cwd = d.path();
    // The dump of a million entries would otherwise be gathered in the test's own memory. Only the
    // status and standard error are checked here.
    o.stdout_to_dev_null = true;
    RunResult r = run_bounded(PROGRAM_WRENDUMP, {c.name}, o, kCap);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
