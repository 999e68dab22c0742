// MESSAGE AREAS from SysMsg.Dat: exact control text per record.
#include <gtest/gtest.h>

#include "formats/area_records.h"
#include "tests/support/area_builder.h"
#include "tests/tallow/areas_board.h"

namespace {

// No SysFile.Dat: the output starts with the message areas.
const std::string kHead = "%\n%\nMESSAGE AREAS\n%\n";
// This end line appears only when SysMsg.Dat can be opened, so every test here writes that file,
// even for a single bare record.
const std::string kTail = "%\nEND MESSAGE SECTION\n%\n";
const std::string kEndArea = "%\nEND AREA\n%\n";
// The privilege lines of a record with all privileges and locks 0. A lock that is set puts its own
// line between them, so this block fits only records without locks.
const std::string kPrivs = "\tACCESS PRIV\tTwit\n\tEDIT PRIV\tTwit\n\tPEEK PRIV\tTwit\n\tUpload PRIV\tTwit\n";

// With no SysFile.Dat on the board there is no file section, so the whole area text is the message
// section.
std::string messages(const RunResult& r) { return area_output(r); }

TEST(MareaSection, AttributeLines) {
  struct Case {
    uint8_t attributes;
    std::string kind;     // lines between AREA and ACCESS PRIV
    std::string special;  // lines after MAXLINES
  };
  // Bits 0x04 and 0x08 restrict to private or public messages when set alone, but together (0x0C)
  // they give READ-ONLY. LOCAL appears whenever neither 0x20 nor 0x01 is set, and 0x21 shows that
  // ECHOMAIL wins over MATRIX. PASSTHROUGH is the one attribute printed after MAXLINES, hence the
  // separate column.
  const Case cases[] = {
      {0x00, "\tLOCAL\n", ""},
      {0x0C, "\tREAD-ONLY\n\tLOCAL\n", ""},
      {0x04, "\tPRIVATE MESSAGES ONLY\n\tLOCAL\n", ""},
      {0x08, "\tPUBLIC MESSAGES ONLY\n\tLOCAL\n", ""},
      {0x10, "\tANONYMOUS OKAY\n\tLOCAL\n", ""},
      {0x21, "\tECHOMAIL\tTAG\n", ""},
      {0x01, "\tMATRIX\n", ""},
      {0x42, "\tALIAS\n\tROUTE\n\tLOCAL\n", ""},
      {0x80, "\tLOCAL\n", "\tPASSTHROUGH\n"},
  };
  for (const Case& c : cases) {
    AreaBoard board;
    // The tag is stored in every case but may show only with 0x20 set, so the other cases also
    // check that it stays hidden.
    board.put("SysMsg.Dat", MareaBuilder("M", 1, 1).set8(kMareaAttributes, c.attributes).echo_tag("TAG").bytes());
    RunResult r = board.run();
    EXPECT_EQ(messages(r), kHead + "%\nAREA\t0001\tM\n%\n" + c.kind + kPrivs + "\tMAXLINES\t60\n" + c.special +
                               kEndArea + kTail)
        << "attributes " << int(c.attributes);
  }
}

TEST(MareaSection, EveryFieldOfAnEchomailArea) {
  AreaBoard board;
  board.put("charsets.dat", charset_file_bytes({"ISO-1", "ISO-2", "LATIN-9"}));
  board.prm.str(kPrmCharsetName, "C:\\SYS\\CHARSETS.DAT");
  MareaBuilder m("Net chat", 300, 5);
  m.echo_tag("NETCHAT").set16(kMareaMenu, 2).set32(kMareaSection, 0x3);
  m.set8(kMareaAccessPriv, 0x50).set8(kMareaEditPriv, 0x60).set8(kMareaPeekPriv, 0xA0);
  m.set8(kMareaUploadPriv, 0xB0).set32(kMareaAccessLock, 1).set32(kMareaEditLock, 2);
  m.set32(kMareaPeekLock, 4).set32(kMareaUploadLock, 8).set8(kMareaAttributes, 0x20);
  m.set8(kMareaMaxLines, 0).set8(kMareaCharset, 3).set8(kMareaExternFlags, 0x03);
  m.address(2, 250, 17, 0);
  m.text(kMtPath, "C:\\MSGS\\CHAT\\").text(kMtTitle, "Chatter").text(kMtBarricade, "C:\\BAR");
  m.text(kMtOrigin, "Our board").text(kMtDomain, "net").text(kMtPicture, "C:\\PIC").text(kMtHelp, "C:\\HLP");
  m.text(kMtSpare, "0123456789").text(kMtApplication, "app");
  m.scan = {{250, 1}, {250, 22}, {-1, 333}, {4444, 4}, {1, 55555}};
  board.put("SysMsg.Dat", m.bytes());
  RunResult r = board.run();
  EXPECT_EQ(r.status, 4);  // no SysFile.Dat
  EXPECT_EQ(messages(r), kHead +
                             "%\nAREA\t0300\tNet chat\n%\n"
                             "\tMENU\t2\n"
                             "\tSECTION\tAB\n"
                             "\tECHOMAIL\tNETCHAT\n"
                             "\tACCESS PRIV\tNormal\n"
                             "\tEDIT PRIV\tWorthy\n"
                             "\tACCESS LOCK\tA\n"
                             "\tEDIT LOCK\tB\n"
                             "\tPEEK PRIV\tClerk\n"
                             "\tPEEK LOCK\tC\n"
                             "\tUpload PRIV\tAsstsysop\n"
                             "\tUpload LOCK\tD\n"
                             "\tPATH\tC:\\MSGS\\CHAT\\\n"
                             "\tTITLE\tChatter\n"
                             "\tMAXLINES\t60\n"
                             "\tBARRICADE\tC:\\BAR\n"
                             "\tADDRESS\t2:250/17.0\n"
                             "\tORIGIN\tOur board\n"
                             "\tDOMAIN\tnet\n"
                             "\tPICTURE\tC:\\PIC\n"
                             "\tHELP\tC:\\HLP\n"
                             "\tCHARSET\tLATIN-9\n"
                             "\n"
                             "\tSCAN\t 250/1   \t 250/22  \t  -1/333 \t4444/4   \n"
                             "\tSCAN\t   1/-9981\n"
                             "\t%\n"
                             "\tAPPLICATION\tapp\n"
                             "\t%\n"
                             "\tEXTERN RENUM\n"
                             "\tEXTERN MAILCHECK\n" +
                             kEndArea + kTail);
}

TEST(MareaSection, FullListingOfABareEchomailArea) {
  AreaBoard board;
  // Gives the board an address that can be told apart from the area's 2:0/5.0, so the comment line
  // shows which of the two was used.
  board.prm.address(kPrmAddress, 1, 2, 3, 4);
  // zone 2 without a net: no ADDRESS of its own, the board's as a comment.
  board.put("SysMsg.Dat", MareaBuilder("E", 1, 1).set8(kMareaAttributes, 0x20).address(2, 0, 5, 0).bytes());
  RunResult r = board.run({"-V"});
  const std::string area =
      "%\nAREA\t0001\tE\n%\n"
      "%\tMENU\t<Number>\n"
      "%\tSECTION\n"
      "% \tALIAS\n"
      "% \tROUTE\n"
      "\tECHOMAIL\t\n"
      "\tACCESS PRIV\tTwit\n"
      "\tEDIT PRIV\tTwit\n"
      "%\tACCESS LOCK\n"
      "%\tEDIT LOCK\n"
      "\tPEEK PRIV\tTwit\n"
      "%\tPEEK LOCK\n"
      "\tUpload PRIV\tTwit\n"
      "%\tUpload LOCK\n"
      "%\tPATH\n"
      "%\tTITLE\n"
      "\tMAXLINES\t60\n"
      "%\tBARRICADE\n"
      "%\tADDRESS\t1:2/3.4\n"
      "%\tORIGIN\n"
      "%\tDOMAIN\n"
      "%\tPICTURE\n"
      "%\tHELP\n"
      "%\tCHARSET\t<ISO set>\n"
      "% \tPASSTHROUGH\n"
      "\t%\n"
      "%\tAPPLICATION\n"
      "\t%\n"
      "% \tEXTERN RENUM\n"
      "% \tEXTERN MAILCHECK\n";
  EXPECT_EQ(messages(r), kHead + area + kEndArea + kTail);

  // The same board without -V: every comment line goes, the ADDRESS one included, while ECHOMAIL
  // stays even with an empty tag.
  RunResult plain = board.run();
  EXPECT_EQ(messages(plain), kHead + "%\nAREA\t0001\tE\n%\n\tECHOMAIL\t\n" + kPrivs + "\tMAXLINES\t60\n" + kEndArea +
                                 kTail);
}

// Records are stepped by their parts: a scan list outside an echomail area
// is consumed unseen, and a wrong record_length changes nothing.
TEST(MareaSection, RecordsStayInStep) {
  AreaBoard board;
  MareaBuilder local("Local", 1, 1);
  // Three scan entries on an area without the echomail bit. They print nothing, but if they were
  // not stepped over, the Echo record would be read from the wrong place.
  local.scan = {{1, 1}, {2, 2}, {3, 3}};
  local.text(kMtTitle, "T");
  // Neither this length nor the 60000 below fits its record. A reader that jumped by them would
  // miss the next record, so Last being listed shows that they are not used.
  local.record_length = 142;
  MareaBuilder echo("Echo", 2, 2);
  echo.set8(kMareaAttributes, 0x20).echo_tag("E").text(kMtSpare, "1234567");
  echo.scan = {{7, 8}};
  echo.record_length = 60000;
  board.put("SysMsg.Dat", local.bytes() + echo.bytes() + MareaBuilder("Last", 3, 3).bytes());
  RunResult r = board.run();
  EXPECT_EQ(messages(r), kHead + "%\nAREA\t0001\tLocal\n%\n\tLOCAL\n" + kPrivs + "\tTITLE\tT\n\tMAXLINES\t60\n" +
                             kEndArea + "%\nAREA\t0002\tEcho\n%\n\tECHOMAIL\tE\n" + kPrivs +
                             "\tMAXLINES\t60\n\n\tSCAN\t   7/8   \n" + kEndArea + "%\nAREA\t0003\tLast\n%\n\tLOCAL\n" +
                             kPrivs + "\tMAXLINES\t60\n" + kEndArea + kTail);
}

TEST(MareaSection, CharacterSetEntries) {
  struct Case {
    // The name is repeated as stored in the not-found comment; when it is absent, that comment
    // ends after "in" and a blank.
    const char* charset_name;  // nullptr: absent
    std::string file;          // "" : no file
    uint8_t number;
    std::string line;
  };
  const std::string two = charset_file_bytes({"ISO-1", "ISO-2"});
  // The stored length says 40, but only 31 characters of the name are printed.
  std::string long_name = charset_file_bytes({std::string(40, 'n')});  // length byte 40
  // A number past the last entry, an entry cut short and a missing file all end in the same
  // comment line. The run goes on, and the area is still closed with END AREA.
  const Case cases[] = {
      {"C:\\SYS\\CS.DAT", two, 2, "\tCHARSET\tISO-2\n"},
      {"C:\\SYS\\CS.DAT", two, 3, "%\n%\tCHARSET 3 not found in C:\\SYS\\CS.DAT\n%\n"},
      {"C:\\SYS\\CS.DAT", two.substr(0, 544 + 31), 2, "%\n%\tCHARSET 2 not found in C:\\SYS\\CS.DAT\n%\n"},
      {"C:\\SYS\\CS.DAT", "", 1, "%\n%\tCHARSET 1 not found in C:\\SYS\\CS.DAT\n%\n"},
      {nullptr, two, 1, "%\n%\tCHARSET 1 not found in \n%\n"},
      {"C:\\SYS\\CS.DAT", long_name, 1, "\tCHARSET\t" + std::string(31, 'n') + "\n"},
  };
  for (const Case& c : cases) {
    AreaBoard board;
    // An empty string means the file is not created at all, which is not the same as writing an
    // empty one.
    if (!c.file.empty()) board.put("CS.DAT", c.file);
    if (c.charset_name) board.prm.str(kPrmCharsetName, c.charset_name);
    board.put("SysMsg.Dat", MareaBuilder("M", 1, 1).set8(kMareaCharset, c.number).bytes());
    RunResult r = board.run();
    EXPECT_EQ(messages(r), kHead + "%\nAREA\t0001\tM\n%\n\tLOCAL\n" + kPrivs + "\tMAXLINES\t60\n" + c.line +
                               kEndArea + kTail)
        << "charset " << int(c.number);
  }
}

}  // namespace
