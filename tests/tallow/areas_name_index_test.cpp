// NAME lines of the area sections from NAME.FDX and NAME.MDX.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "formats/area_records.h"
#include "common/le.h"
#include "tests/support/area_builder.h"
#include "tests/support/index_image.h"
#include "tests/tallow/areas_board.h"

namespace {

using Keys = std::vector<std::pair<std::string, int32_t>>;

void write_index(const std::string& host_path, const Keys& keys) {
  write_file(host_path, area_index_bytes(keys));
}

// The lines of a bare file area / message area with `names` after its
// AREA line (file areas have none of MENU and SECTION here).
std::string file_area(int n, const std::string& name, const std::string& names) {
  // The fixed parts take 15 characters with a four-digit number, so a name of up to 48 fits before
  // snprintf cuts it.
  char head[64];
  std::snprintf(head, sizeof head, "%%\nAREA\t%04d\t%s\n%%\n", n, name.c_str());
  return head + names +
         "\t%\n\tACCESS PRIV\tTwit\n\t%\n\tDOWNLOAD PRIV\tTwit\n\t%\n\tRATIO PRIV\tTwit\n\t%\n"
         "%\tDefault Upload Area\n\tUPLOAD PRIV\tTwit\n\tUPLOAD AREA\t0\n\tNEW PRIV\tTwit\n\t%\n%\nEND AREA\n%\n";
}
std::string message_area(int n, const std::string& name, const std::string& names) {
  char head[64];
  std::snprintf(head, sizeof head, "%%\nAREA\t%04d\t%s\n%%\n", n, name.c_str());
  return head + names +
         "\tLOCAL\n\tACCESS PRIV\tTwit\n\tEDIT PRIV\tTwit\n\tPEEK PRIV\tTwit\n\tUpload PRIV\tTwit\n"
         "\tMAXLINES\t60\n%\nEND AREA\n%\n";
}

// Both sections with their closing lines, for runs where the file areas and the message areas are
// both read to the end.
std::string sections(const std::string& files, const std::string& messages) {
  return "%\n%\nFILE AREAS\n%\n" + files + "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n" + messages +
         "%\nEND MESSAGE SECTION\n%\n";
}

TEST(AreasNameIndex, FurtherNamesInIndexOrder) {
  AreaBoard board;
  board.put("SysFile.Dat", FareaBuilder("Uploads", 1, 1001).bytes() + FareaBuilder("Games", 2, 1002).bytes());
  board.put("SysMsg.Dat", MareaBuilder("Netmail", 1, 7).bytes() + MareaBuilder("Chat", 2, -1).bytes());
  // The second value of a key is the record id, the last argument of the area builders, not the
  // area number. No area has id 55, so Orphan gives no line, while the lower-case uploads belongs
  // to Games through 1002.
  write_index(board.sys("NAME.FDX"), {{"Uploads", 1001}, {"New", 1001}, {"Incoming", 1001}, {"Games", 1002},
                                      {"Fun", 1002}, {"Orphan", 55}, {"uploads", 1002}});
  // The lower-case file name must be found as well; the board sees it in any letter case and adds
  // no empty index beside it. $MATRIX$ is left out only in this exact spelling, and id 8 has no
  // area, so the second Netmail vanishes.
  write_index(board.sys("name.mdx"), {{"Netmail", 7}, {"$MATRIX$", 7}, {"Mail", 7}, {"$matrix$", -1},
                                      {"Chat", -1}, {"Talk", -1}, {"Netmail", 8}});
  RunResult r = board.run();
  EXPECT_EQ(r.status, 0);
  // The own name is never a NAME line, a key differing from it in case is.
  EXPECT_EQ(area_output(r),
            sections(file_area(1, "Uploads", "\tNAME\tIncoming\n\tNAME\tNew\n") +
                         file_area(2, "Games", "\tNAME\tFun\n\tNAME\tuploads\n"),
                     message_area(1, "Netmail", "\tNAME\tMail\n") +
                         message_area(2, "Chat", "\tNAME\t$matrix$\n\tNAME\tTalk\n")));
  EXPECT_EQ(area_messages(r), area_progress());
}

TEST(AreasNameIndex, WalkAcrossManyLeavesAndLongKeys) {
  AreaBoard board;
  board.put("SysFile.Dat", FareaBuilder("Main", 1, 1).bytes() + FareaBuilder("Side", 2, 2).bytes());
  Keys keys = {{"Main", 1}, {"Side", 2}};
  std::string main_names, side_names;
  // Even numbers go to Main and odd ones to Side: Alias 000 has id 1, Alias 001 has id 2. The
  // three padded digits make key order the same as counting order, so the expected lines can be
  // collected in the loop.
  for (int i = 0; i < 400; ++i) {  // a hundred leaves
    char name[16];
    std::snprintf(name, sizeof name, "Alias %03d", i);
    keys.push_back({name, 1 + i % 2});
    (i % 2 ? side_names : main_names) += std::string("\tNAME\t") + name + "\n";
  }
  // It sorts after every alias, so its line comes last among the names of Side.
  const std::string long_key(120, 'L');  // longer than any fixed key buffer
  keys.push_back({long_key, 2});
  side_names += "\tNAME\t" + long_key + "\n";
  write_index(board.sys("NAME.FDX"), keys);
  RunResult r = board.run();
  // No message area file is laid out, so the message section is expected to stop after its
  // heading, without an end line.
  EXPECT_EQ(area_output(r), "%\n%\nFILE AREAS\n%\n" + file_area(1, "Main", main_names) +
                                file_area(2, "Side", side_names) +
                                "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n");
}

// An index that cannot be opened, or is none, leaves its names out; the
// run names it and why, and ends with status 4.
TEST(AreasNameIndex, MissingOrBrokenIndexesGiveNoNamesAndAreReported) {
  const std::string files = FareaBuilder("Uploads", 1, 1).bytes();
  const std::string messages = MareaBuilder("Chat", 1, 1).bytes();
  const std::string expected = sections(file_area(1, "Uploads", ""), message_area(1, "Chat", ""));
  // The image of each index with the reason expected for it; an empty reason means that the index
  // gives no message.
  struct Case {
    const char* what;
    std::string fdx;  // "" = no file
    std::string mdx;
    const char* fdx_why;  // "" = read
    const char* mdx_why;
  };
  std::string control(512, '\0');  // a control block whose parity word is wrong
  control[0] = 0;
  // Bytes 0 and 1 form the little-endian block size 0x0200, which is 512, so the size is plausible
  // and the parity is what fails. The block size case below has 0x1000, which is 4096.
  control[1] = 2;
  // An index without keys is well formed: it gives no names but also no message, so only the other
  // index is reported in the last case.
  const std::string empty = area_index_bytes({});
  const Case cases[] = {
      {"missing", "", "", "No such file or directory", "No such file or directory"},
      {"short files", std::string(1, '\0'), std::string(1, '\0'), "not an index: shorter than its control record",
       "not an index: shorter than its control record"},
      {"parity error", control, control, "not an index: control record parity error",
       "not an index: control record parity error"},
      {"block size beyond the pool", std::string("\x00\x10", 2) + std::string(1022, '\0'), empty,
       "not an index: btree block size error", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AreaBoard board;
    // Otherwise the run would lay out empty indexes in place of the missing ones.
    board.indexes = false;
    board.put("SysFile.Dat", files);
    board.put("SysMsg.Dat", messages);
    if (!c.fdx.empty()) board.put("NAME.FDX", c.fdx);
    if (!c.mdx.empty()) board.put("NAME.MDX", c.mdx);
    RunResult r = board.run();
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(area_output(r), expected);
    const auto named = [&](const char* index, const char* why) {
      return *why ? "tallow: " + board.sys(index) + ": " + why + "\n" : std::string();
    };
    // Both indexes are reported within the file areas section, NAME.FDX first, so a fault in
    // NAME.MDX shows before the message areas' progress line.
    EXPECT_EQ(area_messages(r), area_progress(named("NAME.FDX", c.fdx_why) + named("NAME.MDX", c.mdx_why)));
  }
}

// A leaf chain that runs in a circle ends the walk instead of the run, and
// the run names the damaged index.
TEST(AreasNameIndex, CircularLeafChainIsCut) {
  AreaBoard board;
  board.put("SysFile.Dat", FareaBuilder("Main", 1, 1).bytes());
  board.put("SysMsg.Dat", "");
  Keys keys = {{"Main", 1}};
  // Counting from 1000 gives all aliases four digits, and 200 of them need more than one leaf.
  for (int i = 0; i < 200; ++i) keys.push_back({"Alias " + std::to_string(1000 + i), 1});
  write_index(board.sys("NAME.FDX"), keys);
  std::string bytes = read_file(board.sys("NAME.FDX"));
  // The last leaf points back at the first: its right_sib := first_leaf.
  uint32_t first = le32(reinterpret_cast<const uint8_t*>(bytes.data()) + 10);
  // Offsets 10 and 14 of the control record hold the block numbers of the first and the last leaf.
  uint32_t last = le32(reinterpret_cast<const uint8_t*>(bytes.data()) + 14);
  // With a single leaf the link would point at its own block and no chain of leaves would be
  // walked.
  ASSERT_NE(first, last);
  // A block number times 512 is the block's place in the file, and the right sibling is 8 bytes
  // into it: for block 3 that is 3 * 512 + 8 = 1544.
  image_put32(&bytes, size_t(last) * 512 + 8, first);
  write_file(board.sys("NAME.FDX"), bytes);
  RunResult r = board.run();
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(area_messages(r),
            area_progress("tallow: " + board.sys("NAME.FDX") + ": damaged: node in tree is corrupted\n"));
  std::string out = area_output(r);
  // The cut ends only the walk; the file section is still written to its end.
  EXPECT_NE(out.find("%\nEND FILE SECTION\n%\n"), std::string::npos);
  size_t lines = 0;
  for (size_t at = out.find("\tNAME\t"); at != std::string::npos; at = out.find("\tNAME\t", at + 1)) ++lines;
  // One round gives exactly 200 lines, as Main is the area's own name and is left out, so a
  // further line can only come from a second round.
  EXPECT_GT(lines, 200u);          // the walk went round
  // The limit grows with the index: a file of 5120 bytes allows up to 640 lines.
  EXPECT_LE(lines, bytes.size() / 8);  // and was cut
}

TEST(AreasNameIndex, VersionSeventeenReadsNoIndex) {
  AreaBoard board(17);
  board.str(kPrmNetinfoPath, "C:\\NET\\");
  // An empty echo control file gives a message section that has no areas but is complete.
  board.put_at("NET/Echo.Ctl", "");
  board.put(oarea_file_name(1), OareaBuilder().text(kOareaDownloadPath, kOareaDownloadPathSize, "C:\\F\\").bytes());
  // The index is well formed and holds a key, so the output without a NAME line is not owed to an
  // empty index.
  write_index(board.sys("NAME.FDX"), {{"Other", 0}});
  RunResult r = board.run();
  EXPECT_EQ(area_output(r),
            "%\n%\nFILE AREAS\n%\n%\nAREA\t0001\n%\n\tACCESS PRIV\tTwit\n\tDOWNLOAD PRIV\tTwit\n"
            "\tUPLOAD PRIV\tTwit\n\tDOWNLOAD PATH\tC:\\F\\\n%\nEND AREA\n%\n%\nEND FILE SECTION\n%\n"
            "%\nMESSAGE AREAS\n%\n%\nEND MESSAGE SECTION\n%\n");
}

}  // namespace
