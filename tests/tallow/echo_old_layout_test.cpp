// Version-17 boards: SYSTEMxx.DAT areas and the echo control file's scan
// lines.
#include <gtest/gtest.h>

#include "formats/area_records.h"
#include "tests/support/area_builder.h"
#include "tests/tallow/areas_board.h"

namespace {

const std::string kEndArea = "%\nEND AREA\n%\n";

// A version-17 board whose NetInfo directory is C:\NET\.
struct OldBoard : AreaBoard {
  OldBoard() : AreaBoard(17) { str(kPrmNetinfoPath, "C:\\NET\\"); }
  void area(int n, const OareaBuilder& b) const { put(oarea_file_name(n), b.bytes()); }
};

// One record holds a file area and a message area under the same number. An empty path leaves that
// half undefined, which the tests use to get one kind alone.
OareaBuilder file_and_message_area(const std::string& file_path, const std::string& msg_path) {
  OareaBuilder b;
  b.text(kOareaDownloadPath, kOareaDownloadPathSize, file_path);
  b.text(kOareaMsgPath, kOareaMsgPathSize, msg_path);
  return b;
}

// The area as printed when its record sets nothing but the file path: a privilege of 0 comes out
// as Twit, and unset locks, titles and further paths give no line.
std::string old_file_area(int n, const std::string& path) {
  char head[32];
  std::snprintf(head, sizeof head, "%%\nAREA\t%04d\n%%\n", n);
  return head + std::string("\tACCESS PRIV\tTwit\n\tDOWNLOAD PRIV\tTwit\n\tUPLOAD PRIV\tTwit\n\tDOWNLOAD PATH\t") +
         path + "\n" + kEndArea;
}

// An old message area with no fields but its path; `kind` and `scan` are
// the lines that the attributes and the echo control file give.
std::string old_message_area(int n, const std::string& path, const std::string& kind = "\tLOCAL\n",
                             const std::string& scan = "") {
  char head[32];
  std::snprintf(head, sizeof head, "%%\nAREA\t%04d\n%%\n", n);
  return head + kind +
         "\tACCESS PRIV\tTwit\n\tEDIT PRIV\tTwit\n\tPEEK PRIV\tSysop\n\tUpload PRIV\tTwit\n\tPATH\t" + path +
         "\n\tMAXLINES\t60\n" + scan + kEndArea;
}

// Area 3 has both paths but its file is cut to 511 bytes, so it appears in neither section. Area 6
// has no file path and area 7 no message path, so one shows up only as a message area and the
// other only as a file area. Area 254 is the last number looked for.
TEST(OldLayoutAreas, OnlyWholeFilesWithAPathDefineAreas) {
  OldBoard board;
  board.put_at("NET/ECHO.CTL", "");
  board.area(5, file_and_message_area("C:\\F5\\", "C:\\M5\\"));
  board.put(oarea_file_name(3), file_and_message_area("C:\\F3\\", "C:\\M3\\").bytes().substr(0, 511));
  board.area(6, file_and_message_area("", "C:\\M6\\"));
  board.area(7, file_and_message_area("C:\\F7\\", ""));
  board.area(254, file_and_message_area("C:\\FE\\", "C:\\ME\\"));
  board.put("SYSTEMFF.DAT", file_and_message_area("C:\\FF\\", "C:\\MF\\").bytes());  // never probed
  RunResult r = board.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(area_output(r), "%\n%\nFILE AREAS\n%\n" + old_file_area(5, "C:\\F5\\") + old_file_area(7, "C:\\F7\\") +
                                old_file_area(254, "C:\\FE\\") + "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n" +
                                old_message_area(5, "C:\\M5\\") + old_message_area(6, "C:\\M6\\") +
                                old_message_area(254, "C:\\ME\\") + "%\nEND MESSAGE SECTION\n%\n");
  EXPECT_EQ(area_messages(r), area_progress());
}

TEST(OldLayoutAreas, EveryFieldAndTheFullListing) {
  OldBoard board;
  board.prm.address(kPrmAddress, 1, 2, 3, 4);
  board.put("Areas.BBS", "C:\\M\\ CHAT 1/1\n");
  OareaBuilder b = file_and_message_area("C:\\FILES\\", "C:\\MSGS\\");
  b.set16(kOareaMenu, 4).set8(kOareaAttributes, 0x3D);  // read-only, anonymous, echomail
  b.text(kOareaBarricade, kOareaBarricadeSize, "C:\\BAR");
  b.text(kOareaFileTitle, kOareaFileTitleSize, "Files");
  b.text(kOareaUploadPath, kOareaUploadPathSize, "C:\\UP\\");
  // The privileges differ and the locks are single bits, so a value taken from the wrong field
  // would show: 0x50 prints as Normal, 0x60 as Worthy, 0x70 as Privil, and lock bits 1, 2 and 4 as
  // the letters A, B and C.
  b.set8(kOareaFileAccessPriv, 0x50).set8(kOareaFileDownloadPriv, 0x60).set8(kOareaFileUploadPriv, 0x70);
  b.set32(kOareaFileAccessLock, 1).set32(kOareaFileDownloadLock, 2).set32(kOareaFileUploadLock, 4);
  b.text(kOareaMsgTitle, kOareaMsgTitleSize, "Chat");
  b.set8(kOareaMsgAccessPriv, 0x80).set8(kOareaMsgEditPriv, 0x90);
  b.set32(kOareaMsgAccessLock, 8).set32(kOareaMsgEditLock, 16);
  b.text(kOareaEchoTag, kOareaEchoTagSize, "CHAT");
  board.area(1, b);
  const std::string file_plain =
      "%\nAREA\t0001\n%\n\tMENU\t4\n\tACCESS PRIV\tNormal\n\tDOWNLOAD PRIV\tWorthy\n\tUPLOAD PRIV\tPrivil\n"
      "\tACCESS LOCK\tA\n\tDOWNLOAD LOCK\tB\n\tUPLOAD LOCK\tC\n\tTITLE\tFiles\n\tDOWNLOAD PATH\tC:\\FILES\\\n"
      "\tBARRICADE\tC:\\BAR\n\tUPLOAD PATH\tC:\\UP\\\n" +
      kEndArea;
  // Menu 4 and the barricade are set once in the record but printed for both halves. The upload
  // privilege and lock repeat those of the edit fields, 0x90 and 16, giving Extra and E.
  const std::string msg_plain =
      "%\nAREA\t0001\n%\n\tMENU\t4\n\tREAD-ONLY\n\tANONYMOUS OKAY\n\tECHOMAIL\tCHAT\n\tACCESS PRIV\tFavored\n"
      "\tEDIT PRIV\tExtra\n\tACCESS LOCK\tD\n\tEDIT LOCK\tE\n\tPEEK PRIV\tSysop\n\tUpload PRIV\tExtra\n"
      "\tUpload LOCK\tE\n\tPATH\tC:\\MSGS\\\n\tTITLE\tChat\n\tMAXLINES\t60\n\tBARRICADE\tC:\\BAR\n\tSCAN\t1/1\n" +
      kEndArea;
  RunResult plain = board.run();
  EXPECT_EQ(area_output(plain), "%\n%\nFILE AREAS\n%\n" + file_plain + "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n" +
                                    msg_plain + "%\nEND MESSAGE SECTION\n%\n");

  // With -V the lines of the plain run stay in their order, and unset keywords are added as
  // comment lines that start with a percent sign, some after a tab.
  const std::string file_full =
      "%\nAREA\t0001\n%\n\tMENU\t4\n%\tSECTION\n\tACCESS PRIV\tNormal\n\tDOWNLOAD PRIV\tWorthy\n"
      "\tUPLOAD PRIV\tPrivil\n\tACCESS LOCK\tA\n\tDOWNLOAD LOCK\tB\n\tUPLOAD LOCK\tC\n\tTITLE\tFiles\n"
      "%\tPREFILES\t<filename>\n\tDOWNLOAD PATH\tC:\\FILES\\\n\tBARRICADE\tC:\\BAR\n"
      "%\tLIST\t<filename>\n%\tPICTURE\t<filename>\n%\tHELP\t<filename>\n"
      "%\tRATIO PRIV\n% \tDUPES\n% \tFREE\n"
      "\tUPLOAD PATH\tC:\\UP\\\n"
      "%\tNEW PRIV\n"
      "\t%\n%\tPUPLOAD KEY\n%\tPUPLOAD PATH\n%\tPUPLOAD AREA\n\t%\n%\tKUPLOAD LOCK\n%\tKUPLOAD PATH\n"
      "%\tKUPLOAD AREA\n\t%\n" +
      kEndArea;
  const std::string msg_full =
      "%\nAREA\t0001\n%\n\tMENU\t4\n%\tSECTION\n\tREAD-ONLY\n\tANONYMOUS OKAY\n% \tALIAS\n% \tROUTE\n"
      "\tECHOMAIL\tCHAT\n\tACCESS PRIV\tFavored\n\tEDIT PRIV\tExtra\n\tACCESS LOCK\tD\n\tEDIT LOCK\tE\n"
      "\tPEEK PRIV\tSysop\n%\tPEEK LOCK\n\tUpload PRIV\tExtra\n\tUpload LOCK\tE\n\tPATH\tC:\\MSGS\\\n"
      "\tTITLE\tChat\n\tMAXLINES\t60\n\tBARRICADE\tC:\\BAR\n%\tADDRESS\t1:2/3.4\n%\tORIGIN\n%\tDOMAIN\n"
      "%\tPICTURE\n%\tHELP\t<filename>\n%\tCHARSET\t<ISO set>\n\tSCAN\t1/1\n" +
      kEndArea;
  RunResult full = board.run({"-V"});
  EXPECT_EQ(area_output(full), "%\n%\nFILE AREAS\n%\n" + file_full + "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n" +
                                   msg_full + "%\nEND MESSAGE SECTION\n%\n");
}

// Echo.Ctl in the NetInfo directory and then Areas.BBS are reported, and either one would do. The
// file areas do not depend on them and stay whole, while the message section has no areas and no
// end line.
TEST(OldLayoutAreas, WithoutAnEchoControlFileTheSectionIsItsHeading) {
  OldBoard board;
  board.area(1, file_and_message_area("C:\\F\\", "C:\\M\\"));
  RunResult r = board.run();
  // The message areas are missing from the control text, and both files
  // are named.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(area_output(r), "%\n%\nFILE AREAS\n%\n" + old_file_area(1, "C:\\F\\") +
                                "%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n");
  EXPECT_EQ(area_messages(r), area_progress("", "tallow: " + board.root / "NET/Echo.Ctl: No such file or directory\n" +
                                                    missing_line(board, "Areas.BBS")));
}

// A file that opens but does not read (here a directory in its place) is no
// missing file: the run ends with exit status 1 and a message naming the
// file and why, instead of a control text short of that file's areas or
// scan lines.
TEST(OldLayoutAreas, AFileThatDoesNotReadEndsTheRun) {
  struct Case {
    const char* what;
    const char* unreadable;  // host path below the root, made a directory
    std::string out_tail;    // the control text ends with this
    std::string message;
  };
  // Area 2 up to the point where its scan lines would follow. The output stops there, with no end
  // line for the area, because the failure shows when an echomail area needs its scan lines.
  const std::string echo_area_start =
      "%\nAREA\t0002\n%\n\tECHOMAIL\tFOO\n\tACCESS PRIV\tTwit\n\tEDIT PRIV\tTwit\n\tPEEK PRIV\tSysop\n"
      "\tUpload PRIV\tTwit\n\tPATH\tC:\\M2\\\n\tMAXLINES\t60\n";
  const Case cases[] = {
      {"area file", "SYS/SYSTEM03.DAT", "%\nFILE AREAS\n%\n" + old_file_area(1, "C:\\F1\\"),
       "\nCan't read SYSTEM03.DAT file!!\n"},
      {"Echo.Ctl", "NET/ECHO.CTL", echo_area_start, "\nCan't read ECHO.CTL file!!\n"},
      {"Areas.BBS", "SYS/Areas.BBS", echo_area_start, "\nCan't read AREAS.BBS file!!\n"},
  };
  for (const Case& c : cases) {
    OldBoard board;
    // Area 1 has no message path and area 2 no file path, so each defines an area in one section.
    // In the first case area 1 is printed before the probing reaches file 3 and the run ends.
    board.area(1, file_and_message_area("C:\\F1\\", ""));
    OareaBuilder echo = file_and_message_area("", "C:\\M2\\");
    echo.set8(kOareaAttributes, 0x20).text(kOareaEchoTag, kOareaEchoTagSize, "FOO");
    board.area(2, echo);
    // Opening a directory for reading works on Linux and the read then fails with EISDIR, which
    // makes this different from a missing file.
    make_dirs(board.root / c.unreadable);
    RunResult r = board.run();
    const std::string message = c.message + "tallow: " + board.root / c.unreadable + ": Is a directory\n";
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.out.size() >= c.out_tail.size() &&
                r.out.compare(r.out.size() - c.out_tail.size(), c.out_tail.size(), c.out_tail) == 0)
        << c.what << "\n" << r.out;
    EXPECT_TRUE(r.err.size() >= message.size() &&
                r.err.compare(r.err.size() - message.size(), message.size(), message) == 0)
        << c.what << "\n" << r.err;
  }
}

// The scan lines of echomail area 12 (tag FOO, or `tag`) for one echo
// control file.
TEST(EchoControl, ScanLines) {
  struct Case {
    const char* what;
    // Chooses where `file` goes: Areas.BBS, whose lines have no area number and are found by tag,
    // or Echo.Ctl, whose lines begin with the number and are matched on both.
    bool areas_bbs;
    std::string tag;
    std::string file;
    std::string scan;
  };
  // With the 8 characters before it this makes a line of 131, so the addresses lie past byte 117.
  // In the "long line tail" case the 8 characters and 109 blanks make exactly 117, and the text
  // behind them, which looks like a line for area 12, must not be taken for one.
  const std::string long_scan = std::string(120, ' ') + "1/2";  // a 117-byte piece would end in the blanks
  // A line serves area 12 when its number is 12, with or without leading zeros, and its tag begins
  // with the area's tag, so FO accepts FOO. The search ends at the first such line unless its scan
  // text holds &: the text is then cut at the last &, and the next matching line adds another
  // SCAN, as 1/2 & 7/7 gives 1/2 and then 3/4. A # before the addresses gives PASSTHROUGH, and a
  // 0x1a byte ends the file.
  const Case cases[] = {
      {"plain", false, "FOO", "12 C:\\MSG\\FOO FOO 1/2 3/4\n", "\tSCAN\t1/2 3/4\n"},
      {"tag over its length", false, "FO", "12 C:\\MSG\\FOO FOO 1/2 3/4\n", "\tSCAN\t1/2 3/4\n"},
      {"other tag", false, "BAR", "12 C:\\MSG\\FOO FOO 1/2\n", ""},
      {"other number", false, "FOO", "13 x FOO 1/2\n012x\n", ""},
      {"leading zeros", false, "FOO", "0012 x FOO 5/6\n", "\tSCAN\t5/6\n"},
      {"first serving line only", false, "FOO", "11 x FOO 9/9\n12 x FOO 1/1\n12 x FOO 2/2\n", "\tSCAN\t1/1\n"},
      {"CR LF", false, "FOO", "12 x FOO 1/2\r\n12 x FOO 3/4\r\n", "\tSCAN\t1/2\n"},
      {"continued", false, "FOO", "12 x FOO 1/2 & 7/7\n13 x FOO 8/8\n12 x FOO 3/4\n", "\tSCAN\t1/2 \n\tSCAN\t3/4\n"},
      {"continued at the end", false, "FOO", "12 x FOO 1/2 &\n", "\tSCAN\t1/2 \n"},
      {"continued, last &", false, "FOO", "12 x FOO 1/2 & 3/4 &\n12 x FOO 5/6 &", "\tSCAN\t1/2 & 3/4 \n\tSCAN\t5/6 \n"},
      {"empty scan text", false, "FOO", "12 x FOO\n12 x FOO 1/1\n", "\tSCAN\t\n"},
      {"empty after blanks", false, "FOO", "12 x FOO   \r\n", "\tSCAN\t\n"},
      {"passthrough", false, "FOO", "12 x FOO # 1/2\n", "\tPASSTHROUGH\n\tSCAN\t1/2\n"},
      {"long line", false, "FOO", "12 x FOO" + long_scan + "\n12 x FOO 4/4\n", "\tSCAN\t1/2\n"},
      {"long line tail", false, "FOO", "12 x BAR" + std::string(109, ' ') + "12 x FOO 1/2\n", ""},
      {"end of file mark", false, "FOO", "11 x FOO 1/1\n\x1a" "12 x FOO 1/2\n", ""},
      {"no line end", false, "FOO", "12 x FOO 1/2", "\tSCAN\t1/2\n"},
      {"Areas.BBS", true, "FOO", "C:\\MSG\\BAR BAR 9/9\nC:\\MSG\\FOO FOO 1/2\n", "\tSCAN\t1/2\n"},
      {"Areas.BBS, CR LF", true, "FOO", "C:\\MSG\\FOO FOO 1/2\r\n", "\tSCAN\t1/2\n"},
  };
  for (const Case& c : cases) {
    OldBoard board;
    if (c.areas_bbs)
      board.put("AREAS.BBS", c.file);
    else
      board.put_at("NET/Echo.Ctl", c.file);
    OareaBuilder b = file_and_message_area("", "C:\\M\\");
    b.set8(kOareaAttributes, 0x20).text(kOareaEchoTag, kOareaEchoTagSize, c.tag);
    board.area(12, b);
    RunResult r = board.run();
    EXPECT_EQ(area_output(r), "%\n%\nFILE AREAS\n%\n%\nEND FILE SECTION\n%\n%\nMESSAGE AREAS\n%\n" +
                                  old_message_area(12, "C:\\M\\", "\tECHOMAIL\t" + c.tag + "\n", c.scan) +
                                  "%\nEND MESSAGE SECTION\n%\n")
        << c.what;
  }
}

}  // namespace
