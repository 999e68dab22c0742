// FILE AREAS from SysFile.Dat: exact control text per record.
#include <gtest/gtest.h>

#include "formats/area_records.h"
#include "tests/support/area_builder.h"
#include "tests/tallow/areas_board.h"

namespace {

// Writes SysFile.Dat from FareaBuilder records, runs the built program and compares the whole area
// text, so a missing, extra or misplaced line fails the test. A record is a fixed part followed by
// its texts, and the tests place a second record after the first to show that the reader consumed
// exactly the right number of bytes. Expected output is put together as kHead, the areas, and
// kTail, with kBareBody standing for a record that has nothing set. Most boards have no
// SysMsg.Dat, which is why the message section is a bare heading.
const std::string kHead = "%\n%\nFILE AREAS\n%\n";
const std::string kTail = "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n";

// A record with every field 0 and no texts, after its AREA line.
const std::string kBareBody =
    "\t%\n"
    "\tACCESS PRIV\tTwit\n"
    "\t%\n"
    "\tDOWNLOAD PRIV\tTwit\n"
    "\t%\n"
    "\tRATIO PRIV\tTwit\n"
    "\t%\n"
    "%\tDefault Upload Area\n"
    "\tUPLOAD PRIV\tTwit\n"
    "\tUPLOAD AREA\t0\n"
    "\tNEW PRIV\tTwit\n"
    "\t%\n";
const std::string kEndArea = "%\nEND AREA\n%\n";

// Without SysMsg.Dat the message areas add a console line and the line
// that names the file, and the run ends with status 4.
std::string messages_without_sysmsg(const AreaBoard& board) {
  return area_progress("", "\nNo SYSMSG.DAT file!!\n" + missing_line(board, "SysMsg.Dat"));
}

TEST(FareaSection, ZeroLengthRecordsFollowEachOther) {
  AreaBoard board;
  board.put("SysFile.Dat", FareaBuilder("First", 1, 1).bytes() + FareaBuilder("Second", 2, 2).bytes());
  RunResult r = board.run();
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(area_output(r), kHead + "%\nAREA\t0001\tFirst\n%\n" + kBareBody + kEndArea +
                                "%\nAREA\t0002\tSecond\n%\n" + kBareBody + kEndArea + kTail);
  EXPECT_EQ(area_messages(r), messages_without_sysmsg(board));
}

TEST(FareaSection, FullListingOfABareRecord) {
  AreaBoard board;
  board.put("SYSFILE.DAT", FareaBuilder("A", 7, 1).set16(kFareaPuploadArea, 7).bytes());
  RunResult r = board.run({"-V"});
  EXPECT_EQ(r.status, 4);  // no SysMsg.Dat
  EXPECT_EQ(area_output(r), kHead +
                                "%\nAREA\t0007\tA\n%\n"
                                "%\tMENU\t<Number>\n"
                                "%\tSECTION\n"
                                "%\tTITLE\n"
                                "%\tPREFILES\n"
                                "\t%\n"
                                "\tACCESS PRIV\tTwit\n"
                                "%\tACCESS LOCK\n"
                                "\t%\n"
                                "\tDOWNLOAD PRIV\tTwit\n"
                                "%\tDOWNLOAD LOCK\n"
                                "%\tDOWNLOAD PATH\n"
                                "\t%\n"
                                "%\tBARRICADE\n"
                                "%\tRULES\n"
                                "%\tPICTURE\n"
                                "%\tHELP\n"
                                "\tRATIO PRIV\tTwit\n"
                                "\t%\n"
                                "%\tDefault Upload Area\n"
                                "\tUPLOAD PRIV\tTwit\n"
                                "%\tUPLOAD LOCK\n"
                                "%\tUPLOAD PATH\n"
                                "\tUPLOAD AREA\t0\n"
                                "\tNEW PRIV\tTwit\n"
                                "% \tDUPES\n"
                                "% \tFREE\n"
                                "\t%\n"
                                "\t%\n"
                                "%\tPRIVATE Upload area by Privilege\n"
                                "\tPUPLOAD PRIV\tTwit\n"
                                "%\tPUPLOAD PATH\n"
                                "\tPUPLOAD AREA\t7\n"
                                "\t%\n"
                                "\t%\n"
                                "%\tPRIVATE Upload area by Keys\n"
                                "%\tKUPLOAD LOCK\n"
                                "%\tKUPLOAD PATH\n"
                                "\tKUPLOAD AREA\t0\n"
                                "\t%\n"
                                "\t%\n"
                                "%\tAPPLICATION\n"
                                "\t%\n" +
                                kEndArea + kTail);
}

// Every text set, each from its own place in the file: the lines show that
// texts are consumed in file order, not in the order of their length fields.
TEST(FareaSection, EveryTextInFileOrder) {
  AreaBoard board;
  FareaBuilder a("Uploads", 12, 1);
  a.set16(kFareaMenu, 3).set32(kFareaSection, 0x05).set8(kFareaAccessPriv, 0x50);
  a.set8(kFareaDownloadPriv, 0x60).set8(kFareaUploadPriv, 0x40).set8(kFareaPuploadPriv, 0xD0);
  a.set8(kFareaRatioPriv, 0x70).set8(kFareaNewPriv, 0xE0).set8(kFareaFileFlags, 0x03);
  a.set32(kFareaAccessLock, 0x1).set32(kFareaDownloadLock, 0x2).set32(kFareaUploadLock, 0x4000000);
  a.set32(kFareaKuploadLock, 0x80000000u);
  a.set16(kFareaUploadArea, 65535).set16(kFareaPuploadArea, 13).set16(kFareaKuploadArea, 12);
  a.text(kFtTitle, "New uploads").text(kFtPrefiles, "C:\\PRE").text(kFtDownloadPath, "C:\\FILES\\UP\\");
  a.text(kFtBarricade, "C:\\BAR").text(kFtRules, "C:\\RULES").text(kFtPicture, "C:\\PIC");
  a.text(kFtHelp, "C:\\HELP").text(kFtUploadPath, "C:\\IN\\").text(kFtPuploadPath, "C:\\PIN\\");
  a.text(kFtKuploadPath, "C:\\KIN\\").text(kFtSpare, "SPARE!!").text(kFtApplication, std::string(300, 'x'));
  board.put("SysFile.Dat", a.bytes() + FareaBuilder("Next", 13, 2).bytes());
  RunResult r = board.run();
  EXPECT_EQ(r.status, 4);  // no SysMsg.Dat
  EXPECT_EQ(area_output(r), kHead +
                                "%\nAREA\t0012\tUploads\n%\n"
                                "\tMENU\t3\n"
                                "\tSECTION\tAC\n"
                                "\tTITLE\tNew uploads\n"
                                "\tPREFILES\tC:\\PRE\n"
                                "\t%\n"
                                "\tACCESS PRIV\tNormal\n"
                                "\tACCESS LOCK\tA\n"
                                "\t%\n"
                                "\tDOWNLOAD PRIV\tWorthy\n"
                                "\tDOWNLOAD LOCK\tB\n"
                                "\tDOWNLOAD PATH\tC:\\FILES\\UP\\\n"
                                "\t%\n"
                                "\tBARRICADE\tC:\\BAR\n"
                                "\tRULES\tC:\\RULES\n"
                                "\tPICTURE\tC:\\PIC\n"
                                "\tHELP\tC:\\HELP\n"
                                "\tRATIO PRIV\tPrivil\n"
                                "\t%\n"
                                "%\tDefault Upload Area\n"
                                "\tUPLOAD PRIV\tLimited\n"
                                "\tUPLOAD LOCK\t0\n"
                                "\tUPLOAD PATH\tC:\\IN\\\n"
                                "\tUPLOAD AREA\t-1\n"
                                "\tNEW PRIV\tHidden\n"
                                "\tDUPES\n"
                                "\tFREE\n"
                                "\t%\n"
                                "\t%\n"
                                "%\tPRIVATE Upload area by Privilege\n"
                                "\tPUPLOAD PRIV\tSysop\n"
                                "\tPUPLOAD PATH\tC:\\PIN\\\n"
                                "\tPUPLOAD AREA\t13\n"
                                "\t%\n"
                                "\t%\n"
                                "%\tPRIVATE Upload area by Keys\n"
                                "\tKUPLOAD LOCK\t5\n"
                                "\tKUPLOAD PATH\tC:\\KIN\\\n"
                                "\t%\n"
                                "\t%\n"
                                "\tAPPLICATION\t" +
                                std::string(300, 'x') +
                                "\n"
                                "\t%\n" +
                                kEndArea + "%\nAREA\t0013\tNext\n%\n" + kBareBody + kEndArea + kTail);
}

// The private upload blocks: shown when their path is set or under -V; the
// AREA line only when it names another area or under -V.
TEST(FareaSection, PrivateUploadBlocks) {
  struct Case {
    FareaText path;
    // The area under test is number 4, so 4 means the area itself and drops the AREA line, while 9
    // and 0 both count as another area.
    uint16_t area;
    std::string block;
  };
  // The privilege block prints its PRIV line even for 0, as Twit, but the key block prints no LOCK
  // line when the lock is 0.
  const Case cases[] = {
      {kFtPuploadPath, 4,
       "\t%\n%\tPRIVATE Upload area by Privilege\n\tPUPLOAD PRIV\tTwit\n\tPUPLOAD PATH\tP\n\t%\n"},
      {kFtPuploadPath, 9,
       "\t%\n%\tPRIVATE Upload area by Privilege\n\tPUPLOAD PRIV\tTwit\n\tPUPLOAD PATH\tP\n"
       "\tPUPLOAD AREA\t9\n\t%\n"},
      {kFtKuploadPath, 4, "\t%\n%\tPRIVATE Upload area by Keys\n\tKUPLOAD PATH\tP\n\t%\n"},
      {kFtKuploadPath, 0, "\t%\n%\tPRIVATE Upload area by Keys\n\tKUPLOAD PATH\tP\n\tKUPLOAD AREA\t0\n\t%\n"},
  };
  for (const Case& c : cases) {
    AreaBoard board;
    FareaBuilder a("A", 4, 1);
    a.text(c.path, "P");
    // Only the number that belongs to the chosen path is set. The other block keeps area 0, which
    // differs from 4, and must stay hidden all the same because its path is empty.
    a.set16(c.path == kFtPuploadPath ? kFareaPuploadArea : kFareaKuploadArea, c.area);
    board.put("SysFile.Dat", a.bytes());
    RunResult r = board.run();
    // The block follows the complete bare body, directly before END AREA.
    EXPECT_EQ(area_output(r), kHead + "%\nAREA\t0004\tA\n%\n" + kBareBody + c.block + kEndArea + kTail)
        << "path " << c.path << " area " << c.area;
  }
}

// Texts the fixed line buffer would not hold are shown whole; a NUL ends a
// text; the spare text is skipped; a record cut short yields what arrived.
TEST(FareaSection, LongTextsSpareAndCutRecords) {
  AreaBoard board;
  std::string title(200, 't');
  FareaBuilder a("Long", 1, 1);
  // The explicit length 6 carries the NUL and "junk" into the record; a plain literal would stop
  // at H. The output shows only H, yet all six bytes have to be consumed for the next record to be
  // found.
  a.text(kFtTitle, title).text(kFtSpare, "1234567").text(kFtHelp, std::string("H\0junk", 6));
  FareaBuilder cut("Cut", 2, 2);
  cut.text(kFtTitle, "Whole").text(kFtDownloadPath, "C:\\DOWN\\");
  std::string cut_bytes = cut.bytes();
  cut_bytes.resize(cut_bytes.size() - 3);
  // The cut record has to come last, since a record after it would have its first bytes taken for
  // the missing ones.
  board.put("SysFile.Dat", a.bytes() + cut_bytes);
  RunResult r = board.run();
  // The bare body with a HELP line added before RATIO PRIV. TITLE is not in it, because that line
  // comes before the first separator and is put in front below.
  const std::string long_body =
      "\t%\n\tACCESS PRIV\tTwit\n\t%\n\tDOWNLOAD PRIV\tTwit\n\t%\n\tHELP\tH\n\tRATIO PRIV\tTwit\n"
      "\t%\n%\tDefault Upload Area\n\tUPLOAD PRIV\tTwit\n\tUPLOAD AREA\t0\n\tNEW PRIV\tTwit\n\t%\n";
  const std::string cut_body =
      "\t%\n\tACCESS PRIV\tTwit\n\t%\n\tDOWNLOAD PRIV\tTwit\n\tDOWNLOAD PATH\tC:\\DO\n\t%\n"
      "\tRATIO PRIV\tTwit\n\t%\n%\tDefault Upload Area\n\tUPLOAD PRIV\tTwit\n\tUPLOAD AREA\t0\n"
      "\tNEW PRIV\tTwit\n\t%\n";
  EXPECT_EQ(area_output(r), kHead + "%\nAREA\t0001\tLong\n%\n\tTITLE\t" + title + "\n" + long_body + kEndArea +
                                "%\nAREA\t0002\tCut\n%\n\tTITLE\tWhole\n" + cut_body + kEndArea + kTail);
}

TEST(FareaSection, MissingEmptyOrSwitchedOff) {
  {
    AreaBoard board;  // no SysFile.Dat: no FILE AREAS text at all
    RunResult r = board.run();
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(area_output(r), "%\n%\nMESSAGE AREAS\n%\n");
    EXPECT_EQ(area_messages(r), area_progress("\nCan't open SYSFILE.DAT file!!\n" + missing_line(board, "SysFile.Dat"),
                                              "\nNo SYSMSG.DAT file!!\n" + missing_line(board, "SysMsg.Dat")));
  }
  {
    AreaBoard board;
    board.put("SysFile.Dat", "");
    board.put("SysMsg.Dat", std::string(141, '\0'));  // a cut fixed part ends the file
    RunResult r = board.run();
    EXPECT_EQ(area_output(r), kHead + kTail + "%\nEND MESSAGE SECTION\n%\n");
    EXPECT_EQ(area_messages(r), area_progress());
  }
  {
    AreaBoard board;
    board.put("SysFile.Dat", FareaBuilder("A", 1, 1).bytes());
    RunResult r = board.run({"-nos"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(area_output(r), "");
    EXPECT_EQ(area_messages(r), "");
  }
}

}  // namespace
