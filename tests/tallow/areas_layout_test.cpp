// The byte layout of the area records as the board stores them, laid out by
// hand at literal offsets (not through the offsets the readers use), so that
// a field read from the wrong place, in the wrong byte order or a trailing
// text taken in the wrong order shows in the control text. Every byte that
// the board does not interpret holds 0xEE.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testkit/area_builder.h"
#include "tests/tallow/areas_board.h"

namespace {

constexpr char kUnused = char(0xEE);

void at(std::string* rec, size_t offset, const std::string& bytes) { rec->replace(offset, bytes.size(), bytes); }
std::string u16(unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string u32(unsigned long v) { return u16(v & 0xFFFF) + u16((v >> 16) & 0xFFFF); }
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}
std::string text(const char* s) { return std::string(s, std::strlen(s) + 1); }

// A SysFile.Dat record: every field and every trailing text set, each to a
// value no other field has.
std::string literal_farea() {
  std::string r(126, kUnused);
  at(&r, 0, text("Literal") + std::string(24, '\0'));  // 32-byte name
  at(&r, 32, u16(65535));                              // number
  at(&r, 34, u16(0x1234));                             // menu
  at(&r, 38, bytes({0x10, 0x30, 0x40, 0x50, 0x60, 0x70}));  // access, download, upload, pupload, ratio, new
  at(&r, 46, bytes({0x02}));                                // file_flags: FREE
  at(&r, 50, u32(0x01020304));                              // record_id
  at(&r, 54, u32(0x00000001));                              // access_lock
  at(&r, 58, u32(0x00000100));                              // upload_lock
  at(&r, 62, u32(0x00010000));                              // download_lock
  at(&r, 66, u32(0x01000000));                              // kupload_lock
  at(&r, 70, u32(0x80000000));                              // section
  // Lengths: title, prefiles, download path, upload path, barricade, rules,
  // kupload path, pupload path, picture, spare, help.
  at(&r, 82, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  at(&r, 98, u16(300));     // application_len
  at(&r, 100, u16(0x8001));  // upload_area
  at(&r, 102, u16(0x0203));  // pupload_area
  at(&r, 104, u16(0x0405));  // kupload_area
  // The trailing texts in file order.
  r += "T";            // TITLE
  r += "PF";           // PREFILES
  r += "C:\\";         // DOWNLOAD PATH
  r += "BARRI";        // BARRICADE
  r += "RULES!";       // RULES
  r += "PICTURE!!";    // PICTURE
  r += "HELP-FILE!!";  // HELP
  r += "C:\\U";        // UPLOAD PATH
  r += "C:\\PUPLD";    // PUPLOAD PATH
  r += "C:\\KUPL";     // KUPLOAD PATH
  r += "SPARE-TEXT";   // spare
  r += std::string(299, 'a') + "z";  // APPLICATION
  return r;
}

// A SysMsg.Dat record of an echomail area with every field set.
std::string literal_marea() {
  std::string r(142, kUnused);
  at(&r, 0, text("Echo lit") + std::string(23, '\0'));  // 32-byte name
  at(&r, 32, text("LIT.TAG") + std::string(24, '\0'));  // 32-byte echo tag
  at(&r, 64, u16(40000));                                // number
  at(&r, 66, u16(0x0102));                               // menu
  at(&r, 70, bytes({0x80, 0x90, 0xA0, 0xB0}));           // access, edit, peek, upload privileges
  at(&r, 77, bytes({2}));                                // charset
  at(&r, 78, u32(0x00000002));                           // access_lock
  at(&r, 82, u32(0x00000200));                           // edit_lock
  at(&r, 86, u32(0x00020000));                           // peek_lock
  at(&r, 90, u32(0x02000000));                           // upload_lock
  at(&r, 94, bytes({0xF6}));  // private, anonymous, echomail, alias, route, passthrough
  at(&r, 98, u32(0x0A0B0C0D));                              // record_id
  at(&r, 102, u32(0x40000000));                             // section
  at(&r, 106, bytes({99}));                                 // max_lines
  at(&r, 110, u16(3) + u16(257) + u16(0xFF9C) + u16(7));    // zone, net, node, point
  // Lengths: path, title, barricade, origin, domain, picture, spare, help,
  // then the scan count.
  at(&r, 118, bytes({1, 2, 3, 4, 5, 6, 7, 8, 5}));
  at(&r, 128, u16(260));     // application_len
  at(&r, 130, bytes({0x02}));  // extern_flags: MAILCHECK
  r += "P";          // PATH
  r += "TI";         // TITLE
  r += "BAR";        // BARRICADE
  r += "ORIG";       // ORIGIN
  r += "DOMAI";      // DOMAIN
  r += "PICTUR";     // PICTURE
  r += "HELP-IT!";   // HELP
  r += "SPARE77";    // spare
  r += u16(1) + u16(2) + u16(0xFFFD) + u16(4) + u16(300) + u16(0x8000) + u16(6) + u16(7) + u16(9) + u16(10);
  r += std::string(259, 'b') + "y";  // APPLICATION
  at(&r, 68, u16(unsigned(r.size())));  // record_length
  return r;
}

// SYSTEMxx.DAT with its file area and its echomail area.
std::string literal_oarea() {
  std::string r(512, kUnused);
  at(&r, 2, u16(0x0203));                          // menu
  at(&r, 4, bytes({0xF4}));                        // private, anonymous, echomail (0x02, 0x40, 0x80 unread)
  at(&r, 16, text("C:\\BAR.OLD"));                 // barricade
  at(&r, 80, text("Old files"));                   // file_title
  at(&r, 130, text("C:\\OLDDL\\"));                // download_path
  at(&r, 170, text("C:\\OLDUP\\"));                // upload_path
  at(&r, 272, bytes({0x50, 0x60, 0x70}));          // file access, download, upload privileges
  at(&r, 288, u32(0x00000004) + u32(0x00000400) + u32(0x00040000));  // file locks
  at(&r, 336, text("Old msgs"));                   // msg_title
  at(&r, 386, text("C:\\OLDMSG\\"));               // msg_path
  at(&r, 448, bytes({0x80, 0x90}));                // msg access, edit privileges
  at(&r, 464, u32(0x00000008) + u32(0x08000000));  // msg locks
  at(&r, 480, text("OLDTAG"));                     // echo_tag
  return r;
}

TEST(AreasLayout, CurrentRecordsFieldByField) {
  AreaBoard board;
  board.put("SysFile.Dat", literal_farea() + FareaBuilder("Next", 2, 2).bytes());
  board.put("SysMsg.Dat", literal_marea() + MareaBuilder("After", 1, 3).bytes());
  board.put("NAME.FDX", area_index_bytes({{"Literal", 0x01020304}, {"Also", 0x01020304}, {"Reversed", 0x04030201}}));
  board.put("NAME.MDX",
            area_index_bytes({{"Echo lit", 0x0A0B0C0D}, {"$MATRIX$", 0x0A0B0C0D}, {"Lit net", 0x0A0B0C0D}}));
  board.put("CS.DAT", charset_file_bytes({"ONE", "TWO"}));
  board.prm.str(kPrmCharsetName, "C:\\SYS\\CS.DAT");
  RunResult r = board.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(area_output(r),
            "%\n%\nFILE AREAS\n%\n"
            "%\nAREA\t-001\tLiteral\n%\n"
            "\tMENU\t4660\n"
            "\tSECTION\t5\n"
            "\tNAME\tAlso\n"
            "\tTITLE\tT\n"
            "\tPREFILES\tPF\n"
            "\t%\n"
            "\tACCESS PRIV\tTwit\n"
            "\tACCESS LOCK\tA\n"
            "\t%\n"
            "\tDOWNLOAD PRIV\tDisgrace\n"
            "\tDOWNLOAD LOCK\tQ\n"
            "\tDOWNLOAD PATH\tC:\\\n"
            "\t%\n"
            "\tBARRICADE\tBARRI\n"
            "\tRULES\tRULES!\n"
            "\tPICTURE\tPICTURE!!\n"
            "\tHELP\tHELP-FILE!!\n"
            "\tRATIO PRIV\tWorthy\n"
            "\t%\n"
            "%\tDefault Upload Area\n"
            "\tUPLOAD PRIV\tLimited\n"
            "\tUPLOAD LOCK\tI\n"
            "\tUPLOAD PATH\tC:\\U\n"
            "\tUPLOAD AREA\t-32767\n"
            "\tNEW PRIV\tPrivil\n"
            "\tFREE\n"
            "\t%\n"
            "\t%\n"
            "%\tPRIVATE Upload area by Privilege\n"
            "\tPUPLOAD PRIV\tNormal\n"
            "\tPUPLOAD PATH\tC:\\PUPLD\n"
            "\tPUPLOAD AREA\t515\n"
            "\t%\n"
            "\t%\n"
            "%\tPRIVATE Upload area by Keys\n"
            "\tKUPLOAD LOCK\tY\n"
            "\tKUPLOAD PATH\tC:\\KUPL\n"
            "\tKUPLOAD AREA\t1029\n"
            "\t%\n"
            "\t%\n"
            "\tAPPLICATION\t" +
                std::string(299, 'a') +
                "z\n"
                "\t%\n"
                "%\nEND AREA\n%\n"
                "%\nAREA\t0002\tNext\n%\n"
                "\t%\n\tACCESS PRIV\tTwit\n\t%\n\tDOWNLOAD PRIV\tTwit\n\t%\n\tRATIO PRIV\tTwit\n\t%\n"
                "%\tDefault Upload Area\n\tUPLOAD PRIV\tTwit\n\tUPLOAD AREA\t0\n\tNEW PRIV\tTwit\n\t%\n"
                "%\nEND AREA\n%\n"
                "%\nEND FILE SECTION\n%\n"
                "%\nMESSAGE AREAS\n%\n"
                "%\nAREA\t-25536\tEcho lit\n%\n"
                "\tNAME\tLit net\n"
                "\tMENU\t258\n"
                "\tSECTION\t4\n"
                "\tPRIVATE MESSAGES ONLY\n"
                "\tANONYMOUS OKAY\n"
                "\tALIAS\n"
                "\tROUTE\n"
                "\tECHOMAIL\tLIT.TAG\n"
                "\tACCESS PRIV\tFavored\n"
                "\tEDIT PRIV\tExtra\n"
                "\tACCESS LOCK\tB\n"
                "\tEDIT LOCK\tJ\n"
                "\tPEEK PRIV\tClerk\n"
                "\tPEEK LOCK\tR\n"
                "\tUpload PRIV\tAsstsysop\n"
                "\tUpload LOCK\tZ\n"
                "\tPATH\tP\n"
                "\tTITLE\tTI\n"
                "\tMAXLINES\t99\n"
                "\tBARRICADE\tBAR\n"
                "\tADDRESS\t3:257/-100.7\n"
                "\tORIGIN\tORIG\n"
                "\tDOMAIN\tDOMAI\n"
                "\tPICTURE\tPICTUR\n"
                "\tHELP\tHELP-IT!\n"
                "\tCHARSET\tTWO\n"
                "\tPASSTHROUGH\n"
                "\n"
                "\tSCAN\t   1/2   \t  -3/4   \t 300/-32768\t   6/7   \n"
                "\tSCAN\t   9/10  \n"
                "\t%\n"
                "\tAPPLICATION\t" +
                std::string(259, 'b') +
                "y\n"
                "\t%\n"
                "\tEXTERN MAILCHECK\n"
                "%\nEND AREA\n%\n"
                "%\nAREA\t0001\tAfter\n%\n"
                "\tLOCAL\n\tACCESS PRIV\tTwit\n\tEDIT PRIV\tTwit\n\tPEEK PRIV\tTwit\n\tUpload PRIV\tTwit\n"
                "\tMAXLINES\t60\n"
                "%\nEND AREA\n%\n"
                "%\nEND MESSAGE SECTION\n%\n");
}

TEST(AreasLayout, OldRecordFieldByField) {
  AreaBoard board(17);
  board.put("Areas.BBS", "C:\\OLDMSG\\ OLDTAG 1/1 2/2\n");
  board.put("SYSTEM2A.DAT", literal_oarea());
  RunResult r = board.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(area_output(r),
            "%\n%\nFILE AREAS\n%\n"
            "%\nAREA\t0042\n%\n"
            "\tMENU\t515\n"
            "\tACCESS PRIV\tNormal\n"
            "\tDOWNLOAD PRIV\tWorthy\n"
            "\tUPLOAD PRIV\tPrivil\n"
            "\tACCESS LOCK\tC\n"
            "\tDOWNLOAD LOCK\tK\n"
            "\tUPLOAD LOCK\tS\n"
            "\tTITLE\tOld files\n"
            "\tDOWNLOAD PATH\tC:\\OLDDL\\\n"
            "\tBARRICADE\tC:\\BAR.OLD\n"
            "\tUPLOAD PATH\tC:\\OLDUP\\\n"
            "%\nEND AREA\n%\n"
            "%\nEND FILE SECTION\n%\n"
            "%\nMESSAGE AREAS\n%\n"
            "%\nAREA\t0042\n%\n"
            "\tMENU\t515\n"
            "\tPRIVATE MESSAGES ONLY\n"
            "\tANONYMOUS OKAY\n"
            "\tECHOMAIL\tOLDTAG\n"
            "\tACCESS PRIV\tFavored\n"
            "\tEDIT PRIV\tExtra\n"
            "\tACCESS LOCK\tD\n"
            "\tEDIT LOCK\t1\n"
            "\tPEEK PRIV\tSysop\n"
            "\tUpload PRIV\tExtra\n"
            "\tUpload LOCK\t1\n"
            "\tPATH\tC:\\OLDMSG\\\n"
            "\tTITLE\tOld msgs\n"
            "\tMAXLINES\t60\n"
            "\tBARRICADE\tC:\\BAR.OLD\n"
            "\tSCAN\t1/1 2/2\n"
            "%\nEND AREA\n%\n"
            "%\nEND MESSAGE SECTION\n%\n");
}

}  // namespace
