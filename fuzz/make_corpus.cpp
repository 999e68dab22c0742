// Writes the seed corpora of the fuzz targets from the test fixture builders:
//   fuzz_make_corpus DIR    (DIR is fuzz/corpus; one sub-directory per target)
// The seeds are small sound files of each reader, and the sample-like boards
// the whole program targets start from.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "formats/area_records.h"
#include "formats/file_db.h"
#include "formats/prm.h"
#include "fuzz/support/fuzz_util.h"
#include "testkit/area_builder.h"
#include "testkit/filedb_builder.h"
#include "testkit/files.h"
#include "testkit/index_image.h"
#include "testkit/menu_builder.h"
#include "testkit/prm_builder.h"
#include "testkit/user_builder.h"

namespace {

// Set once by main before the first seed call, since seed builds every path from it.
std::string out_dir;

// The bytes go in as a std::string, so a seed may hold zero bytes, provided its caller built the
// string with an explicit length.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  write_file(out_dir + "/" + target + "/" + name, bytes);
}

// Version 18 takes the first set of text offsets and any other value takes the kPrm17 set; the
// numeric fields above the branch are written for both. A field added for one version belongs
// inside its branch.
std::string board_prm(uint8_t version) {
  PrmBuilder b(version);
  b.address(kPrmAddress, 1, 120, 45, 0).u8(kPrmLogonLevel, 0x50).s8(kPrmLanguageCount, 2);
  b.u8(kPrmEchoFlags, 0x05).u16(kPrmMaxBaud, 19200);
  if (version == 18) {
    b.str(kPrmSystemPath, "C:\\SYS\\").str(kPrmLangDir, "C:\\LANG\\").str(kPrmNetinfoPath, "C:\\NET\\");
    b.str(kPrmCharsetName, "C:\\SYS\\CHARSET.DAT").str(kPrmSystemName, "The Sample Cellar");
    // The two language texts match the language count of 2 set above; the second one's reference
    // lies 2 bytes after the first.
    b.str(kPrmLanguage, "ENGLISH").str(kPrmLanguage + 2, "FRENCH").str(kPrmProtocol, "C:\\PROTO\\Z.EXE");
    b.str(kPrmTimeFormat, "%H:%M").str(kPrmLogFile, "C:\\LOG\\WREN.LOG");
  } else {
    // The offsets step by 2 bytes an entry, so entry 5 lies 10 bytes past kPrm17InitString and
    // entry 7 lies 14 bytes past it.
    b.str(kPrm17InitString, "ATZ|").str(kPrm17InitString + 2 * 5, "C:\\SYS\\");
    b.str(kPrm17InitString + 2 * 7, "C:\\NET\\").str(kPrm17Language, "ENGLISH");
    b.str(kPrm17LogoFile, "C:\\MISC\\LOGO.BBS").str(kPrm17LogFile, "C:\\LOG\\WREN.LOG");
  }
  return b.bytes();
}

// Kept apart from file_areas because number_fdx needs the size of this record alone to tell where
// the second one starts.
std::string first_file_area() {
  FareaBuilder a("Uploads", 1, 1001);
  a.set8(kFareaAccessPriv, 0x10).set8(kFareaFileFlags, kFareaDupes).text(kFtTitle, "New uploads");
  a.text(kFtDownloadPath, "C:\\FILES\\A1\\").text(kFtUploadPath, "C:\\FILES\\A1\\");
  return a.bytes();
}

// The record of first_file_area must stay in front: number_fdx gives it offset 0 and places area 2
// directly after it.
std::string file_areas() {
  FareaBuilder b("Utilities", 2, 1002);
  b.text(kFtTitle, "Utilities").text(kFtDownloadPath, "C:\\FILES\\A2\\").text(kFtApplication, "FREEWARE");
  return first_file_area() + b.bytes();
}

std::string message_areas() {
  MareaBuilder a("Local chat", 1, 2001);
  a.set8(kMareaAttributes, kMareaAnonymous).text(kMtPath, "C:\\MSGS\\M1\\").text(kMtTitle, "Talk");
  MareaBuilder b("Sysop echo", 2, 2002);
  b.echo_tag("SYSOPS").set8(kMareaAttributes, kMareaEchomail).set8(kMareaCharset, 1).address(2, 250, 17, 0);
  b.text(kMtPath, "C:\\MSGS\\M2\\").text(kMtOrigin, "The sample board");
  // Several nets and several nodes of one net are listed, so a reader meets both a repeated and a
  // changing net number.
  b.scan = {{250, 1}, {250, 2}, {251, 7}, {252, 9}, {253, 1}};
  return a.bytes() + b.bytes();
}

std::string old_area() {
  OareaBuilder o;
  o.set16(kOareaMenu, 3).set8(kOareaAttributes, kMareaEchomail);
  o.text(kOareaFileTitle, kOareaFileTitleSize, "Old files").text(kOareaDownloadPath, kOareaDownloadPathSize, "C:\\F\\");
  o.text(kOareaMsgPath, kOareaMsgPathSize, "C:\\M\\").text(kOareaEchoTag, kOareaEchoTagSize, "SYSOPS");
  return o.bytes();
}

// SYSOPS is spread over two lines and is also the tag of the second message area and of the
// echo_control seeds, so a lookup by that tag has lines to find. The last line ends in a bare
// newline, unlike the others, and the text closes with 0x1A, the DOS end-of-file character.
const std::string kEchoCtl = "1 SYSOPS C:\\MSGS\\M2\\ 250/1 250/2 &\r\n1 SYSOPS 251/7\r\n2 OTHER # 1/1\n\x1a";

std::string menus(bool old) {
  MenuItemSpec a;
  a.prompt = "Read messages";
  a.command = 3;
  MenuItemSpec b;
  b.prompt = "Door";
  b.command = 40;
  b.lock = 5;
  // The literal is split because D is a hex digit: written as one, \x02D would be read as the
  // single character 0x2D and the argument would begin with a dash instead of the byte 2 and a D.
  b.argument = std::string("\x02") + "DOOR.BAT";
  MenuSpec m;
  m.title = "Main";
  m.items = {a, b};
  MenuSpec n;
  n.items = {a};
  // Both layouts are built from the same two menus, the second of which has no title, so the old
  // and current seeds differ only in form.
  return old ? build_old_menu_file({m, n}) : build_menu_file({m, n});
}

// The records cover three cases: lastread entries without the marker, an entry together with the
// marker, and a name of 40 characters, more than the 36 bytes of the name field.
std::string users() {
  UserBuilder a("Ada Quill");
  a.set32(kUsrCallerId, 700000000).lastread(1, 5).lastread(2, 9);
  UserBuilder b("Bert");
  b.lastread(2, 3).wren_marker();
  UserBuilder c("Cy Long Name Without End Of Field At All");
  return user_file_bytes({a, b, c});
}

// The values that add returns are what link and area take, so an entry must be added before it is
// linked or made the first of an area. Area 1 starts at FIRST.ZIP and is linked on to THIRD.LZH,
// past an entry of area 2 that lies between them.
FileDbBuilder file_db() {
  FileDbBuilder db;
  uint32_t e1 = db.add(FdbEntryBuilder(1, "FIRST.ZIP", kFdbFile).description("The first file").extra_text("more"));
  db.add(FdbEntryBuilder(1, "", kFdbComment).description("A comment line"));
  uint32_t e3 = db.add(FdbEntryBuilder(2, "SECOND.ARJ", kFdbFile).description("Second"));
  uint32_t e4 = db.add(FdbEntryBuilder(1, "THIRD.LZH", kFdbFileAlt).description("Continued"));
  db.add(FdbEntryBuilder(2, "GONE.ZIP", kFdbFile | kFdbPassedOver));
  db.link(e1, e4);
  db.area(1, e1);
  db.area(2, e3, kFdbWalkFollowAtOnce);
  return db;
}

// Index files as the board keeps them: 512-byte blocks, keys in index order.
std::string index_file(const std::vector<ImageEntry>& entries, int per_leaf = 2) {
  return image_tree(512, entries, per_leaf);
}
// The items 1001 and 1002 are the numbers file_areas gives its two builders, with two names for
// each area; change them together.
std::string name_fdx() { return index_file({{"Files", 1002}, {"New", 1001}, {"Uploads", 1001}, {"Utils", 1002}}); }
std::string name_mdx() { return index_file({{"Chat", 2001}, {"Sysops", 2002}}); }
std::string number_fdx() {
  // The items are byte offsets into file_areas: 0 for the first record and the first record's size
  // for the second.
  return index_file({{"00001", 0}, {"00002", int32_t(first_file_area().size())}});
}

// An input of the write-side index target: block size, flags (bit 0 equal
// keys allowed, bit 1 upper-case fold, bits 2-4 extra buffers), then the
// (key, item) records in insertion order.
std::string cbt_write_input(int blksize, uint8_t flags, const std::vector<std::pair<std::string, int8_t>>& keys) {
  // The target computes 33 + selector % 480, so this is the inverse for sizes 33 to 512: 64 gives
  // 31, stored low byte first as 1F 00.
  int selector = blksize - 33;
  std::string in{char(selector & 0xFF), char(selector >> 8), char(flags)};
  // The item is made a string first, because adding two char values would sum them as numbers
  // instead of joining them. The length has one byte, so a key may be at most 255 bytes long.
  for (const auto& [key, item] : keys) in += char(key.size()) + std::string(1, char(item)) + key;
  return in;
}

std::vector<std::pair<std::string, int8_t>> many_names(int n) {
  static const char* const last[] = {"Quill", "Adams", "Zorn", "Baker", "Young", "Moss", "Ng", "Oakes"};
  std::vector<std::pair<std::string, int8_t>> keys;
  // The running number keeps the keys distinct, and the cycling last names keep them out of order.
  // For i = 9 the key is "Adams, Jndy 9" with item 9; items stay distinct and positive only up to
  // 127.
  for (int i = 0; i < n; ++i)
    keys.emplace_back(std::string(last[i % 8]) + ", " + char('A' + i % 26) + "ndy " + std::to_string(i), int8_t(i));
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  out_dir = argv[1];
  using fuzz::bundle_record;

  seed("prm", "v18.prm", board_prm(18));
  seed("prm", "v17.prm", board_prm(17));

  seed("area_records", "sysfile.dat", file_areas());
  seed("area_records", "sysmsg.dat", message_areas());
  seed("area_records", "system00.dat", old_area());

  seed("user_record", "user.dat", users());

  FileDbBuilder db = file_db();
  // The first byte asks for extra texts, and the second counts the two area records that file_db
  // adds; it must follow if an area is added there.
  seed("file_db", "db", std::string("\x01\x02", 2) + db.adx() + db.dat());
  // The explicit length 2 is needed, since a plain literal would end at its leading zero byte.
  seed("file_db", "db-plain", std::string("\x00\x02", 2) + db.adx() + db.dat());

  std::string tag = "SYSOPS";
  // The head is flags 0, area number 1 low byte first, the tag's length and text, and
  // character-set entry 1; the file's bytes follow.
  seed("echo_control", "echo.ctl", std::string("\x00\x01\x00", 3) + char(tag.size()) + tag + "\x01" + kEchoCtl);
  // Flag bit 0 selects the Areas.BBS form, here for area 2.
  seed("echo_control", "areas.bbs", std::string("\x01\x02\x00", 3) + char(tag.size()) + tag + "\x02" +
                                        "C:\\MSGS\\M2\\ SYSOPS 250/1 250/2\n");
  seed("echo_control", "charset", std::string("\x00\x01\x00", 3) + char(tag.size()) + tag + "\x02" +
                                      charset_file_bytes({"LATIN-1", "IBM-PC"}));

  seed("cbt", "name.fdx", name_fdx());
  seed("cbt", "number.fdx", number_fdx());
  // Four entries a leaf leave room for all three keys in one. The order holds only when letter
  // case is ignored, and one item is negative.
  seed("cbt", "one-leaf", index_file({{"Alpha", 1}, {"beta", -7}, {"Gamma", 3}}, 4));

  // The overflow example (a root leaf split, then shifts), a duplicate refused.
  seed("cbt_write", "splits-64", cbt_write_input(64, 0, {{"AA", 1}, {"BB", 2}, {"CC", 3}, {"DD", 4}, {"EE", 5},
                                                         {"FF", 6}, {"GG", 7}, {"AB", 8}, {"aa", 9}}));
  // Equal keys allowed, the upper-case fold, empty keys, an equal pair and a
  // key too long for 33-byte blocks.
  seed("cbt_write", "dups-33", cbt_write_input(33, 0x03, {{"SM", 1}, {"sm", 2}, {"Sm", 1}, {"", 3}, {"", 4},
                                                          {"[x", 5}, {"xz", 5}, {"LONGKEY", 6}, {"S", -1}}));
  // Sixty names out of order in 128-byte blocks with a larger pool: several levels.
  seed("cbt_write", "names-128", cbt_write_input(128, 0x1C, many_names(60)));
  // Names in key order into a pool that grows: the descents read in place
  // and each key goes down the kept rightmost path; once without bound,
  // once meeting the limit, with equal keys allowed.
  std::vector<std::pair<std::string, int8_t>> in_order = many_names(80);
  // The sort compares raw bytes, yet ignoring case would give the same order, as any two of these
  // 80 keys first differ at a capital letter.
  std::sort(in_order.begin(), in_order.end());
  // 0x20 puts 1 in bits 5 and 6, growth without bound, from a pool of 4 buffers.
  seed("cbt_write", "sorted-grow-64", cbt_write_input(64, 0x20, in_order));
  // 0x41 allows equal keys and puts 2 in bits 5 and 6, so the pool of 4 may grow to 16 buffers.
  seed("cbt_write", "sorted-capped-100", cbt_write_input(100, 0x41, in_order));

  seed("menu", "current.mnu", menus(false));
  seed("menu", "old.mnu", menus(true));

  // Whole program runs: slot numbers follow the tables of support/board_bundle.h.
  std::string tallow18 = std::string("\x01") + bundle_record(0, board_prm(18)) + bundle_record(1, file_areas()) +
                         bundle_record(2, message_areas()) + bundle_record(5, menus(false)) +
                         bundle_record(6, menus(false)) + bundle_record(9, charset_file_bytes({"LATIN-1"})) +
                         bundle_record(3, name_fdx()) + bundle_record(4, name_mdx());
  seed("tallow_run", "board18", tallow18);
  // The leading zero is built by count, because a literal holding only a zero byte would give an
  // empty string.
  std::string tallow17 = std::string(1, '\0') + bundle_record(0, board_prm(17)) + bundle_record(7, kEchoCtl) +
                         bundle_record(10, old_area()) + bundle_record(11, old_area()) +
                         bundle_record(5, menus(true)) + bundle_record(12, menus(true));
  seed("tallow_run", "board17", tallow17);

  // Uses the same database object as the file_db seeds, with file areas numbered 1 and 2 to match
  // its area records.
  std::string delve = bundle_record(0, board_prm(18)) + bundle_record(1, db.adx()) + bundle_record(2, db.dat()) +
                      bundle_record(4, file_areas()) + bundle_record(3, number_fdx()) + bundle_record(5, "OLD.ZIP  An old list\r\n");
  // The three seeds differ only in the mode byte: 0 runs every area, 1 passes /F, and 2 names
  // areas 1 and 2.
  seed("delve_run", "all", std::string(1, '\0') + delve);
  seed("delve_run", "full", std::string("\x01") + delve);
  seed("delve_run", "named", std::string("\x02") + delve);

  seed("markseed_run", "board", bundle_record(0, users()) + bundle_record(1, message_areas()) +
                                    bundle_record(2, std::string(8, '\x01')));

  // Areas, indexes and database come from the builders used above, so their numbers and offsets
  // agree within the bundle. Record 11 states its length of 8 because it begins with a zero byte.
  std::string check = bundle_record(0, board_prm(18)) + bundle_record(1, file_areas()) +
                      bundle_record(2, message_areas()) + bundle_record(3, db.adx()) + bundle_record(4, db.dat()) +
                      bundle_record(5, name_fdx()) + bundle_record(6, number_fdx()) + bundle_record(7, name_mdx()) +
                      bundle_record(8, index_file({{"QUILL, ADA", 0}, {"BERT", 1024}})) +
                      bundle_record(9, users()) + bundle_record(10, menus(false)) +
                      bundle_record(11, std::string("\x00\x27\xb9\x29\x05\x00\x05\x00", 8)) +
                      bundle_record(12, "FIRST.ZIP      The first file\r\n");
  seed("wrencheck", "board18", std::string(1, '\0') + check);
  seed("wrencheck", "board17", std::string("\x01") + bundle_record(0, board_prm(17)) +
                                   bundle_record(13, old_area()) + bundle_record(10, menus(true)) +
                                   bundle_record(9, users()));
  return 0;
}
