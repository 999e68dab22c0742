// The five fixed sections: one whole listing, and the cases that matter by
// section.
#include <gtest/gtest.h>

#include "tests/tallow/sections_case.h"

namespace {

// An empty version-18 record under -V: every unset line commented out.
const char* const kEmptyRecordFullListing =
    "%\n"
    "SYSTEM SECTION\n"
    "\t%\n"
    "%\tNAME\t\n"
    "%\tSYSOP\t\n"
    "\t%\n"
    "% \tSNOOP\n"
    "\tVIDEO DOS\n"
    "% \tVIDEO FOSSIL\n"
    "% \tVIDEO IBM\n"
    "%\tMONITOR WIDTH\t<Number>\n"
    "%\tMONITOR HEIGHT\t<Number>\n"
    "\t%\n"
    "%\tPATH System\n"
    "%\tPATH Misc\n"
    "%\tPATH Temp\n"
    "%\tPATH Spann\n"
    "%\tPATH STATUS_dir\n"
    "%\tUSES Password\n"
    "%\tUSES Schedule\n"
    "%\tUSES Common\n"
    "\t%\n"
    "%\tHIGH MESSAGE\t<Number>\n"
    "%\tHIGH FILE\t<Number>\n"
    "% \tLOCKS\n"
    "\t%\n"
    "%\tLOG File\t\n"
    "% \tLOG Mode\t\tTERSE\n"
    "% \tLOG Mode\t\tVERBOSE\n"
    "% \tLOG Mode\t\tTRACE\n"
    "\t%\n"
    "%\tTASK\t\t<Number>\n"
    "% \tMULTITASKER\tDoubleDOS\n"
    "% \tMULTITASKER\tDesqView\n"
    "% \tMULTITASKER\tTaskView\n"
    "% \tMULTITASKER\tLAN\n"
    "% \tREBOOT (external watchdog)\n"
    "% \tDOS Close Standard Files\n"
    "% \tMultiline\tChat\n"
    "\t%\n"
    "END SYSTEM SECTION\n"
    "%\n"
    "%\n"
    "LANGUAGE SECTION\n"
    "\t%\n"
    "%\tSysop\t<Number>\n"
    "%\tUser\t<Number>\n"
    "%\t%LANGDIR\n"
    "LANGUAGE\t\tENGLISH\n"
    "%\tCHARSET\n"
    "% \tNOHIGH\n"
    "\t%\n"
    "END OF LANGUAGE SECTION\n"
    "%\n"
    "%\n"
    "EQUIPMENT SECTION\n"
    "\t%\n"
    "\tOUTPUT\t\tCOM1\n"
    "%\tOUTPUT\t\tLocal  % `Keyboard' mode\n"
    "\t%\n"
    "% \tBAUD Steady\n"
    "% \tBAUD CanSteady\n"
    "%\tBAUD Maximum\t<Number>\n"
    "%\tINIT\t\n"
    "%\tDIAL Prefix\n"
    "%\tDIAL Predial1\n"
    "%\tDIAL Predial2\n"
    "%\tDIAL Predial3\n"
    "%\tDIAL Predial4\n"
    "%\tDIAL Suffix\n"
    "%\tBUSY\t\n"
    "%\tAUTOANSWER\t\n"
    "\tMASK Carrier\t128\t\t% (80 hexadecimal)\n"
    "% \tMASK Handshaking\tXON\n"
    "% \tMASK Handshaking\tCTS\n"
    "% \tMASK Handshaking\tDSR\n"
    "% \tSEND Break to clear buffer\n"
    "% \tSLOW Modem\n"
    "% \tMOUSE\n"
    "\t%\n"
    "END EQUIPMENT SECTION\n"
    "%\n"
    "%\n"
    "MATRIX AND ECHOMAIL SECTION\n"
    "%\tADDRESS (zone:net/node.point)\n"
    "\t%\n"
    "%\tPointNet\t<Number>\n"
    "%\tBossNode\tNet/Node\n"
    "%\tGUUCP (zone:net/node.point)\n"
    "%\tPATH NetInfo\t\n"
    "% \tUSES VERSION6\n"
    "%\tPATH Outbound HoldArea\n"
    "%\tPATH Inbound Messages\n"
    "%\tPATH Inbound Files\n"
    "%\tUSES ECHOTOSS\n"
    "% \tLEAVE ECHOTOSS\n"
    "%\tUSES UUCPlist\n"
    "%\tUSES FileReq Okfile\n"
    "%\tUSES FileReq Filelist\n"
    "%\tUSES FileReq About\n"
    "%\tMAILER COMMAND\n"
    "%\tMAILER LOAD\t<Number>\n"
    "%\tMAILER EXIT\t<Number>\n"
    "%\tEXTMAILER\t<String>\t<Exit>\n"
    "%\tPath BadEcho\n"
    "\t%\n"
    "% \tREFUSE Inbound Traffic\n"
    "% \tREFUSE Human Callers\n"
    "\tREFUSE File Requests\n"
    "% \tREFUSE Exits\n"
    "% \tREFUSE All InTransit\n"
    "% \tREFUSE Unpassworded InTransit\n"
    "% \tREFUSE Nonlocal InTransit\n"
    "% \tREFUSE Attribute InTransit\n"
    "\t%\n"
    "\t%\n"
    "% \tSEND\t\tNothing\n"
    "% \tSEND\t\tLocal\n"
    "% \tSEND\t\tCM\n"
    "% \tSEND\t\tHost\n"
    "\t%\n"
    "%\tMINIMUM Baud\t<Number>\n"
    "% \tLOG\t\tEchomail\n"
    "% \tSCAN\t\tEchomail\n"
    "% \tECHO\t\tGuard\n"
    "% \tECHO\t\tEconoScan\n"
    "% \tECHO\t\tNOALIAS\n"
    "%\tCRASHES\t<Number>\n"
    "\tMAXECHO\t10\n"
    "\t%\n"
    "%\tAFTER Mail\t<Number>\n"
    "%\tAFTER Inbound\tExit\t<Number>\n"
    "% \tAFTER Inbound\tToss Echomail\n"
    "%\tAFTER Toss\tExit\t<Number>\n"
    "%\tAFTER Arcmail\tExit\t<Number>\n"
    "% \tAFTER Arcmail\tExtract Packets\n"
    "%\tAFTER Edit\tExit\t<Number>\n"
    "%\tAFTER Local\tExit\t<Number>\n"
    "\t%\n"
    "\tMESSAGE SHOW Ctl_A to Twit\n"
    "\tMESSAGE SHOW Seenby to Twit\n"
    "\t%\n"
    "\tMESSAGE EDIT Ask PRIVATE Twit\n"
    "\tMESSAGE EDIT Ask CRASH Twit\n"
    "\tMESSAGE EDIT Ask FILEATTACH Twit\n"
    "\tMESSAGE EDIT Ask KILLSENT Twit\n"
    "\tMESSAGE EDIT Ask HOLD Twit\n"
    "\tMESSAGE EDIT Ask REQUEST Twit\n"
    "\tMESSAGE EDIT Ask UPDATE Twit\n"
    "\tMESSAGE EDIT Ask UUCP Twit\n"
    "\tMESSAGE EDIT Assume PRIVATE Twit\n"
    "\tMESSAGE EDIT Assume CRASH Twit\n"
    "\tMESSAGE EDIT Assume FILEATTACH Twit\n"
    "\tMESSAGE EDIT Assume KILLSENT Twit\n"
    "\tMESSAGE EDIT Assume HOLD Twit\n"
    "\t%\n"
    "END MATRIX AND ECHOMAIL SECTION\n"
    "%\n"
    "%\n"
    "SESSION SECTION\n"
    "\t%\n"
    "\t% Logon information ---\n"
    "\t%\n"
    "%\tMIN Logon Baud\t<Number>\n"
    "%\tMIN NonTTY Baud\t<Number>\n"
    "\t%\n"
    "\tLOGON Level\tTwit\n"
    "%\tLOGON\t\tPreRegistered\n"
    "%\tLogon NoPassword\t<Priv>\n"
    "%\tLOGON Timelimit\t<Number>\n"
    "% \tLOGON AskPhone\n"
    "% \tLOGON AskAlias\n"
    "% \tLOGON CanAlias\n"
    "% \tLOGON AskReal\n"
    "% \tLOGON ADDRESS\n"
    "% \tLOGON AskCity\n"
    "% \tLOGON Birthday\n"
    "%\tLOGON MyQuestion\n"
    "%\tLOGON Xdays\t<Number>\n"
    "%\tLOGON Xmins\t<Number>\n"
    "%\tLOGON Keys\n"
    "%\tLOGON Section\n"
    "% \tLOGON HIDE PASSWORD\n"
    "% \tLOGON NOFLAGS\n"
    "% \tLOGON HANDHOLD\n"
    "% \tLOGON ASCIIMENU\n"
    "% \tLOGON HIGH NAMES\n"
    "\t%\n"
    "%\tUSES Logo\n"
    "%\tUSES MaybeNew\n"
    "%\tUSES HistoryMenu\n"
    "%\tUSES Welcome\n"
    "%\tUSES NewUser1\n"
    "%\tUSES NewUser2\n"
    "%\tUSES Rookie\n"
    "%\tUSES Quote\n"
    "%\tUSES Config\n"
    "%\tUSES NameFilter\n"
    "%\tUSES BadName\n"
    "%\tUSES Yell\n"
    "%\tUSES DayLimit\n"
    "%\tUSES TimeWarn\n"
    "%\tUSES TooSlow\n"
    "%\tUSES BadPassword\n"
    "%\tUSES Make\n"
    "%\tMakeSection\n"
    "%\tUSES Macro\n"
    "%\tUSES Interline\n"
    "\t%\n"
    "\t% Expiration section items ---\n"
    "\t%\n"
    "%\tUSES XDWarn\n"
    "%\tUSES XTWarn\n"
    "%\tUSES XDGone\n"
    "%\tUSES XTGone\n"
    "%\tExpire Priv\t<none>\n"
    "%\tExpire Days\t<Number>\n"
    "%\tExpire Minutes\t<Number>\n"
    "\t%\n"
    "\t% File section items ---\n"
    "\t%\n"
    "%\tUSES LocateHelp\n"
    "%\tUSES ContentsHelp\n"
    "%\tUSES XferBaud\n"
    "%\tUSES FileAreas\n"
    "%\tUSES Download\n"
    "%\tUSES Upload\n"
    "\tFILE WHO\tTwit\n"
    "\tFILE RAW\tNORMAL\n"
    "\tFILE Date\tAutomatic\n"
    "% \tFILE Date\tyymmdd\n"
    "% \tFILE Date\tmm/dd/yy\n"
    "% \tFILE Date\tmm-dd-yy\n"
    "% \tFILE Date\tdd mmm yy\n"
    "% \tFILE Date\tdd mmm yyyy\n"
    "% \tFILE Date\tnone\n"
    "\t%\n"
    "%\tEXTERNAL Protocol\t<program>\n"
    "%\tRefund\t<Number>\n"
    "% \tEUROPE\n"
    "\t%\n"
    "\t% Message section information ---\n"
    "\t%\n"
    "%\tUSES MsgAreas\n"
    "%\tLOCAL Editor\n"
    "%\tUSES LOREhelp\n"
    "%\tUSES WrEd\n"
    "%\tUSES ReplaceHelp\n"
    "%\tUSES InquireHelp\n"
    "% \tEDIT Disable Userlist\n"
    "\tKILL Private\tNEVER\n"
    "% \tKILL Private\tALWAYS\n"
    "% \tKILL Private\tASK\n"
    "% \tLASTREAD\n"
    "\n"
    "\t%\n"
    "\t% Outside information ---\n"
    "\t%\n"
    "%\tUSES Leaving\n"
    "%\tUSES Returning\n"
    "\tSecure\t0\n"
    "\tRelog\t0\n"
    "\n"
    "\t%\n"
    "\t% Function key assignments ---\n"
    "\t%\n"
    "\tALT F1  0000 0000 0000 0000\n"
    "\tALT F2  0000 0000 0000 0000\n"
    "\tALT F3  0000 0000 0000 0000\n"
    "\tALT F4  0000 0000 0000 0000\n"
    "\tALT F5  0000 0000 0000 0000\n"
    "\tALT F6  0000 0000 0000 0000\n"
    "\tALT F7  0000 0000 0000 0000\n"
    "\tALT F8  0000 0000 0000 0000\n"
    "\tALT F9  0000 0000 0000 0000\n"
    "\tALT F10 0000 0000 0000 0000\n"
    "\n"
    "\t%\n"
    "\t% Logoff items ---\n"
    "\t%\n"
    "% \tLOGOFF MESSAGES\n"
    "%\tAFTER Call\tExit\t<Number>\n"
    "%\tAFTER Relog\tExit\t<Number>\n"
    "%\tAFTER Upload\tExit\t<Number>\n"
    "%\tUSES ByeBye\n"
    "\n"
    "\t%\n"
    "\t% Misc. session stuff ---\n"
    "\t%\n"
    "\tLISTSYSOP\tTwit\n"
    "% \tSHOWTIME\n"
    "%\tFORMAT Time\n"
    "%\tFORMAT Date\n"
    "\n"
    "\t%\n"
    "\t% ASCII Menus ---\n"
    "\t%\n"
    "%\tUSES MainMenu\n"
    "%\tUSES ConfMenu\n"
    "%\tUSES SectMenu\n"
    "%\tUSES SysopMenu\n"
    "%\tUSES CUSTOM1Menu\n"
    "%\tUSES CUSTOM2Menu\n"
    "%\tUSES CUSTOM3Menu\n"
    "%\tUSES CUSTOM4Menu\n"
    "%\tUSES CUSTOM5Menu\n"
    "%\tUSES CUSTOM6Menu\n"
    "%\tUSES Barricade\n"
    "\n"
    "\t%\n"
    "\t% Session limits ---\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "\t%\n"
    "END SESSION SECTION\n"
    "\n"
    "\n"
    "\n";

// Compares the complete output of one run, not a slice, so line order, blank lines and trailing
// tabs all count. An empty record still gives active lines: VIDEO DOS, OUTPUT COM1, MASK Carrier
// 128, REFUSE File Requests and MAXECHO 10 come out without a percent sign. A line added to or
// dropped from one of the fixed sections under -V has to be matched in the listing above.
TEST(Sections, EmptyRecordUnderFullListing) {
  TallowRun t;
  RunResult r = t.run(PrmBuilder(), {"bbs", "-V"});
  // EXPECT rather than ASSERT, so a wrong status still lets the text comparison below run and
  // report where the output differs.
  EXPECT_EQ(r.status, 0);
  // The leading std::string makes each + join text; the listing itself is a bare pointer. Header
  // and stamp come first because the listing starts only at the percent line above SYSTEM SECTION.
  EXPECT_EQ(r.out, std::string(kHeader) + kStamp + kEmptyRecordFullListing);
}

// Each row sets a few fields and checks one slice of the control text. A slice includes both its
// end lines, and when first and last are the same prefix it is a single line, as in the row for a
// first language from 0x80. Rows without -V also show which unset lines vanish: an absent name
// leaves no NAME line, not a commented one.
TEST(Sections, SystemAndLanguage) {
  // The video byte selects by value: 0 makes VIDEO DOS active in the empty listing, while 3
  // matches none of the three lines and leaves them all commented out. Log flags are bits instead,
  // so 6 = 2 + 4 gives two active LOG Mode lines, VERBOSE and TRACE, in one record.
  std::vector<SectionCase> cases = {
      {"absent name: no NAME line", [](PrmBuilder& b) { b.str(kPrmSysopName, "Op"); }, {}, "SYSTEM SECTION",
       "\tSYSOP", "SYSTEM SECTION\n\t%\n\tSYSOP\t\tOp\n"},
      {"video 3, multitasker 4: all inactive",
       [](PrmBuilder& b) { b.u8(kPrmVideo, 3).u8(kPrmMultitasker, 4).u8(kPrmEquipFlags, 1); }, {"-V"}, "\tSNOOP",
       "% \tVIDEO IBM", "\tSNOOP\n% \tVIDEO DOS\n% \tVIDEO FOSSIL\n% \tVIDEO IBM\n"},
      {"multitasker LAN", [](PrmBuilder& b) { b.u8(kPrmMultitasker, 128).u8(kPrmTask, 2); }, {}, "\tTASK",
       "\tMULTITASKER", "\tTASK\t\t2\n\tMULTITASKER\tLAN\n"},
      {"log mode and file",
       [](PrmBuilder& b) { b.str(kPrmLogFile, "C:\\LOG\\WREN.LOG").u8(kPrmLogFlags, 6); }, {}, "\tLOG File",
       "\tLOG Mode\t\tTRACE", "\tLOG File\t\tC:\\LOG\\WREN.LOG\n\tLOG Mode\t\tVERBOSE\n\tLOG Mode\t\tTRACE\n"},
      {"first language absent, default line",
       [](PrmBuilder& b) { b.str(kPrmLanguage + 2, "FRENCH").str(kPrmCharsetName, "LATIN1"); }, {}, "LANGUAGE\t",
       "\tCHARSET", "LANGUAGE\t\tENGLISH\n\tCHARSET\tLATIN1\n"},
      {"first language from 0x80: the English default",
       [](PrmBuilder& b) { b.str(kPrmLanguage, "\xC9NGLISH"); }, {}, "LANGUAGE\t", "LANGUAGE\t",
       "LANGUAGE\t\tENGLISH\n"},
      {"twelve lines, unset ones commented out",
       [](PrmBuilder& b) {
         // Language slots are two bytes apart. A usable first slot is what brings out the twelve
         // LANGUAGE lines; with only the second one set, as in the FRENCH row above, the single
         // default ENGLISH line is written. Names lose their extension and are recapitalised, so
         // deutsch.mnu becomes Deutsch. The third slot, at + 4, starts with a space and counts as
         // unset.
         b.str(kPrmLanguage, "ENGLISH").str(kPrmLanguage + 2, "deutsch.mnu").str(kPrmLanguage + 4, " FR");
         // Offset 8 is the fifth slot; a first byte of 0x80 makes it count as unset as well.
         // Offset 22 is the twelfth and last slot, which shows that gaps do not end the list. The
         // hex escape stops at X because X is no hex digit; a letter from A to F there would be
         // taken into the escape.
         b.str(kPrmLanguage + 8, "\x80X").str(kPrmLanguage + 22, "LAST").u8(kPrmSysopLanguage, 1);
         // The language directory is recapitalised part by part, giving C:\Wren\Lang\, whereas
         // PATH System in the next row prints its path as stored. With no language directory, the
         // %LANGDIR comment line shows the system directory in the recapitalised form.
         b.str(kPrmLangDir, "c:\\wren\\lang\\");
       },
       {}, "\tSysop", "END OF LANGUAGE SECTION",
       "\tSysop\t1\n\tLANGDIR\tC:\\Wren\\Lang\\\n\tLANGUAGE\tEnglish\n\tLANGUAGE\tDeutsch\n%\tLANGUAGE\n"
       "%\tLANGUAGE\n%\tLANGUAGE\n%\tLANGUAGE\n%\tLANGUAGE\n%\tLANGUAGE\n%\tLANGUAGE\n%\tLANGUAGE\n"
       "%\tLANGUAGE\n\tLANGUAGE\tLast\n\t%\nEND OF LANGUAGE SECTION\n"},
      {"no language directory: a comment naming the system directory",
       [](PrmBuilder& b) { b.str(kPrmSystemPath, "c:\\sys\\").str(kPrmLangDir, " "); }, {"-NOS", "-NOM"},
       "\tPATH System", "\tPATH System", "\tPATH System\tc:\\sys\\\n"},
      {"no language directory: the comment line names the system directory",
       [](PrmBuilder& b) { b.str(kPrmSystemPath, "c:\\sys\\"); }, {"-NOS", "-NOM"}, "\t%LANGDIR", "\t%LANGDIR",
       "\t%LANGDIR\tC:\\Sys\\\n"},
  };
  // Rows run in table order, each with its own record and run, and their checks do not stop the
  // loop. One failing row therefore leaves the later ones tested, and its name appears in the
  // message.
  check_sections(cases);
}

// Covers the two shapes of the section: a local keyboard without -V drops everything from BAUD to
// SLOW Modem but keeps MOUSE, while a port, or -V, brings the modem block out.
TEST(Sections, Equipment) {
  // The stored port counts from zero, and the sum is cut to 16 signed bits before printing: 65535
  // + 1 wraps to 0 and gives COM0, 32767 + 1 gives COM-32768. In the first row 0x0E contains the
  // 0x0C of the modem block row plus 0x02, and that extra bit is the MOUSE line.
  std::vector<SectionCase> cases = {
      {"local keyboard without -V", [](PrmBuilder& b) { b.u8(kPrmLocalMode, 1).u8(kPrmEquipFlags, 0x0E); }, {},
       "EQUIPMENT SECTION", "END EQUIPMENT SECTION",
       "EQUIPMENT SECTION\n\t%\n\tOUTPUT\t\tLocal  % `Keyboard' mode\n%\tOUTPUT\t\tCOM<number>\n\t%\n\tMOUSE\n"
       "\t%\nEND EQUIPMENT SECTION\n"},
      {"port number plus one printed as a signed 16-bit number",
       [](PrmBuilder& b) { b.u16(kPrmComPort, 65535); }, {}, "\tOUTPUT", "%\tOUTPUT",
       "\tOUTPUT\t\tCOM0\n%\tOUTPUT\t\tLocal  % `Keyboard' mode\n"},
      {"port 32767 wraps to a negative number", [](PrmBuilder& b) { b.u16(kPrmComPort, 32767); }, {},
       "\tOUTPUT", "\tOUTPUT", "\tOUTPUT\t\tCOM-32768\n"},
      {"local keyboard under -V keeps the modem block", [](PrmBuilder& b) { b.u8(kPrmLocalMode, 1); }, {"-V"},
       "% \tSLOW Modem", "END EQUIPMENT SECTION", "% \tSLOW Modem\n% \tMOUSE\n\t%\nEND EQUIPMENT SECTION\n"},
      {"modem block",
       [](PrmBuilder& b) {
         // Port 1 prints as COM2. The maximum baud is printed unsigned, unlike the port: 38400
         // read as a signed 16-bit number would be -27136. The two BAUD switches, Steady and
         // CanSteady, come from two different flag bytes, so both have to be set here.
         b.u16(kPrmComPort, 1).u16(kPrmMaxBaud, 38400).u8(kPrmEchoFlags, 2).u8(kPrmSessionFlags, 1);
         // The init string is printed as stored, with its closing bar. Setting the first predial
         // slot makes DIAL Predial1 an active line.
         b.str(kPrmInitString, "ATZ|").str(kPrmDialPrefix, "ATDT").str(kPrmPredial, "");
         // Predial slots are two bytes apart, so + 4 is DIAL Predial3. The untouched slots 2 and 4
         // are written commented out even without -V, which keeps the four numbered lines
         // together; the unset DIAL Suffix is left out altogether.
         b.str(kPrmPredial + 4, "ATX4").str(kPrmBusyString, "ATH1").str(kPrmAutoanswerString, "ATA");
         // The carrier mask is shown twice on its line, 0x80 as decimal 128 and as 80 hexadecimal.
         // Handshake mask 6 has two bits set and gives the CTS and DSR lines but no XON. Equipment
         // flags 0x0C give the Break and SLOW Modem lines.
         b.u16(kPrmCarrierMask, 0x80).u16(kPrmHandshakeMask, 6).u8(kPrmEquipFlags, 0x0C);
       },
       {}, "EQUIPMENT SECTION", "END EQUIPMENT SECTION",
       "EQUIPMENT SECTION\n\t%\n\tOUTPUT\t\tCOM2\n%\tOUTPUT\t\tLocal  % `Keyboard' mode\n\t%\n\tBAUD Steady\n"
       "\tBAUD CanSteady\n\tBAUD Maximum\t38400\n\tINIT\t\tATZ|\n\tDIAL Prefix\tATDT\n\tDIAL Predial1\t\n"
       "%\tDIAL Predial2\n\tDIAL Predial3\tATX4\n%\tDIAL Predial4\n\tBUSY\t\tATH1\n\tAUTOANSWER\t\tATA\n"
       "\tMASK Carrier\t128\t\t% (80 hexadecimal)\n\tMASK Handshaking\tCTS\n\tMASK Handshaking\tDSR\n"
       "\tSEND Break to clear buffer\n\tSLOW Modem\n\t%\nEND EQUIPMENT SECTION\n"},
  };
  check_sections(cases);
}

// Addresses, mailer, traffic and message privileges. Several fields change meaning or disappear
// with another setting, so rows set the deciding flag together with the value it governs.
TEST(Sections, MatrixAndEchomail) {
  // The boss net is read in two ways: with matrix flag 0x80 set, net 100 and node 5 print as
  // BossNode 100/5, and without it the same net field prints as PointNet 12345. In the local
  // keyboard row LOG Echomail follows USES UUCPlist directly, because the mailer and traffic lines
  // between them are dropped without -V.
  std::vector<SectionCase> cases = {
      {"addresses by net, in table order",
       [](PrmBuilder& b) {
         // Arguments are zone, net, node and point. The entry at index 3 has node 5 but net 0, and
         // it is the net that marks an entry as used, so it prints nothing.
         b.address(kPrmAddress, 1, 100, 5, 0).address(kPrmAddress + 3 * kNaSize, 0, 0, 5, 0);
         // Indexes 5 and 14 lie behind unused entries, so the table has to be walked to its end
         // and not stopped at the first gap. Net -2 and point -1 print with their sign, which
         // shows that a negative net is a used one.
         b.address(kPrmAddress + 5 * kNaSize, 2, -2, 7, 1).address(kPrmAddress + 14 * kNaSize, 99, 1, 0, -1);
       },
       {}, "MATRIX AND", "\t%",
       "MATRIX AND ECHOMAIL SECTION\n\tADDRESS\t1:100/5.0\n\tADDRESS\t2:-2/7.1\n\tADDRESS\t99:1/0.-1\n\t%\n"},
      {"a point names its boss", [](PrmBuilder& b) { b.u8(kPrmMatrixFlags, 0x80).s16(kPrmBossNet, 100).s16(kPrmBossNode, 5); },
       {}, "\tBossNode", "\tBossNode", "\tBossNode\t100/5\n"},
      {"not a point: PointNet, then the BossNode comment",
       [](PrmBuilder& b) { b.s16(kPrmBossNet, 12345); }, {}, "\tPointNet", "%\tBossNode",
       "\tPointNet\t12345\n%\tBossNode\tNet/Node\n"},
      {"gateway and external mailer",
       [](PrmBuilder& b) {
         // The gateway line has a space after its keyword where the ADDRESS lines have a tab, and
         // the expected text depends on that. The slice is this one line.
         b.address(kPrmGuucp, 1, 2, 3, 4).str(kPrmExtmailerCommand, "").u8(kPrmExtmailerExit, 3);
         // These settings lie outside the row's slice; the table after this one sets them again
         // and checks the lines they produce.
         b.u16(kPrmSendFlags, 0x8000 | 5).u8(kPrmMatrixFlags, 0x1F);
       },
       {}, "\tGUUCP", "\tGUUCP", "\tGUUCP 1:2/3.4\n"},
      {"local keyboard without -V: no mailer block",
       [](PrmBuilder& b) { b.u8(kPrmLocalMode, 1).str(kPrmUucplistFile, "UUCP.LST").u8(kPrmEchoFlags, 1); },
       {}, "\tUSES UUCPlist", "\tLOG", "\tUSES UUCPlist\tUUCP.LST\n\tLOG\t\tEchomail\n"},
      {"maxecho and exits",
       [](PrmBuilder& b) { b.u8(kPrmMaxecho, 25).u8(kPrmCrashes, 4).u8(kPrmMailExit, 40).u8(kPrmLocalExit, 41); },
       {}, "\tCRASHES", "\tAFTER Local", "\tCRASHES\t4\n\tMAXECHO\t25\n\t%\n\tAFTER Mail\t40\n\tAFTER Local\tExit\t41\n"},
      {"message privileges by attribute bit",
       [](PrmBuilder& b) {
         // The index into the Ask bytes is the message attribute bit. Values rise by 0x10 per bit,
         // so bit 4 gets 0x50, Normal, and bit 9 gets 0xA0, Clerk. Without the remainder, bit 15
         // would give 0x100, which the cast to uint8_t cuts to 0; with it the value is 0x20. Both
         // 0x20 and the 0xC0 of bit 11 are expected to print as Twit.
         for (int bit : {0, 1, 4, 7, 9, 11, 15}) b.u8(kPrmAskPriv + size_t(bit), uint8_t(0x10 * (bit % 14 + 1)));
         // Bit 2 has no line of its own, so its Sysop value must not turn up anywhere in the
         // slice. The UUCP privilege has a separate field outside the Ask bytes. The Assume bytes
         // use the same bit numbers: + 9 is HOLD, and 0xB0 prints as Asstsysop.
         b.u8(kPrmAskPriv + 2, 0xD0).u8(kPrmAskUucpPriv, 0xE0).u8(kPrmAssumePriv + 9, 0xB0);
       },
       {}, "\tMESSAGE EDIT Ask PRIVATE", "\tMESSAGE EDIT Assume HOLD",
       "\tMESSAGE EDIT Ask PRIVATE Twit\n\tMESSAGE EDIT Ask CRASH Twit\n\tMESSAGE EDIT Ask FILEATTACH Normal\n"
       "\tMESSAGE EDIT Ask KILLSENT Favored\n\tMESSAGE EDIT Ask HOLD Clerk\n\tMESSAGE EDIT Ask REQUEST Twit\n"
       "\tMESSAGE EDIT Ask UPDATE Twit\n\tMESSAGE EDIT Ask UUCP Hidden\n\tMESSAGE EDIT Assume PRIVATE Twit\n"
       "\tMESSAGE EDIT Assume CRASH Twit\n\tMESSAGE EDIT Assume FILEATTACH Twit\n"
       "\tMESSAGE EDIT Assume KILLSENT Twit\n\tMESSAGE EDIT Assume HOLD Asstsysop\n"},
      {"version 17: echo toss always commented out", [](PrmBuilder& b) { b.u8(kPrmEchoFlags, 0x10); }, {},
       "%\tUSES ECHOTOSS", "\tLEAVE", "%\tUSES ECHOTOSS\n\tLEAVE ECHOTOSS\n", 17},
  };
  check_sections(cases);
  // A table of a single row, so the outer braces make the vector and the inner ones the case. Its
  // slice runs from the external mailer through REFUSE to the last SEND line.
  check_sections({{"refused and sent traffic",
                   [](PrmBuilder& b) {
                     // 0x8000 | 5 has three bits set and gives three SEND lines, Nothing, CM and
                     // Host; Local stays out. The mailer's exit number 3 ends the EXTMAILER line.
                     b.str(kPrmExtmailerCommand, "").u8(kPrmExtmailerExit, 3).u16(kPrmSendFlags, 0x8000 | 5);
                     // Five REFUSE lines become active here. REFUSE File Requests works the other
                     // way round: it is active in an empty record and must be gone from this
                     // slice. Human Callers and Exits stay unset and, without -V, leave no line.
                     b.u8(kPrmMatrixFlags, 0x1F).u8(kPrmEchoFlags, 0x40);
                   },
                   {}, "\tEXTMAILER", "\tSEND\t\tHost",
                   "\tEXTMAILER\t\t3\n\t%\n\tREFUSE Inbound Traffic\n\tREFUSE All InTransit\n"
                   "\tREFUSE Unpassworded InTransit\n\tREFUSE Nonlocal InTransit\n\tREFUSE Attribute InTransit\n"
                   "\t%\n\t%\n\tSEND\t\tNothing\n\tSEND\t\tCM\n\tSEND\t\tHost\n"}});
}

// Rows for the session section, several of them at the edges of a field's range. Two rows, the
// protocols and the class limits under -V, get their slice and expected text after the table and
// are incomplete until then.
TEST(Sections, Session) {
  // Logon level 255 replaces the level by PreRegistered. Expire Days 0xFF is a signed byte, -1,
  // widened to 16 bits and printed unsigned, hence 65535. Secure and Relog share a byte: 0x35
  // gives 5 from the low half and 3 from the high half. KILL Private flags are separate bits, so
  // 0x06 makes ALWAYS and ASK active at once. The version 17 rows pass an empty setup, which
  // check_sections skips, and so test what an untouched record gives.
  std::vector<SectionCase> cases = {
      {"pre-registered logon", [](PrmBuilder& b) { b.u8(kPrmLogonLevel, 255); }, {}, "\tLOGON\t", "%\tLogon",
       "\tLOGON\t\tPreRegistered\n%\tLogon NoPassword\t<Priv>\n"},
      {"pre-registered logon under -V", [](PrmBuilder& b) { b.u8(kPrmLogonLevel, 255); }, {"-V"}, "\tLOGON\t",
       "%\tLOGON Level", "\tLOGON\t\tPreRegistered\n%\tLOGON Level\t<priv>\n"},
      {"logon level and no-password class",
       [](PrmBuilder& b) { b.u8(kPrmLogonLevel, 0x60).u8(kPrmNopasswordPriv, 0xD0).u16(kPrmLogonTimelimit, 60); },
       {}, "\tLOGON Level", "\tLOGON Timelimit",
       "\tLOGON Level\tWorthy\n\tLogon NoPassword\tSysop\n\tLOGON Timelimit\t60\n"},
      {"logon questions in their order", [](PrmBuilder& b) { b.u8(kPrmLogonAsk, 0x7F); }, {}, "\tLOGON AskPhone",
       "\tLOGON Birthday",
       "\tLOGON AskPhone\n\tLOGON AskAlias\n\tLOGON CanAlias\n\tLOGON AskReal\n\tLOGON ADDRESS\n"
       "\tLOGON AskCity\n\tLOGON Birthday\n"},
      {"expiry", [](PrmBuilder& b) { b.u8(kPrmExpirePriv, 0x30).u8(kPrmExpireDays, 0xFF).u16(kPrmExpireMinutes, 90); },
       {}, "\tExpire Priv", "\tExpire Minutes", "\tExpire Priv\tDisgrace\n\tExpire Days\t65535\n\tExpire Minutes\t90\n"},
      {"file options",
       [](PrmBuilder& b) { b.u8(kPrmFileWhoPriv, 0x70).u8(kPrmFileRawPriv, 0xD0).s16(kPrmFileDateFormat, -1); },
       {}, "\tFILE WHO", "\tFILE Date", "\tFILE WHO\tPrivil\n\tFILE RAW\tSysop\n\tFILE Date\tnone\n"},
      {"date formats 4 and 5 match no line", [](PrmBuilder& b) { b.s16(kPrmFileDateFormat, 4); }, {"-V"},
       "% \tFILE Date\tAutomatic", "% \tFILE Date\tnone",
       "% \tFILE Date\tAutomatic\n% \tFILE Date\tyymmdd\n% \tFILE Date\tmm/dd/yy\n% \tFILE Date\tmm-dd-yy\n"
       "% \tFILE Date\tdd mmm yy\n% \tFILE Date\tdd mmm yyyy\n% \tFILE Date\tnone\n"},
      {"two protocols, no placeholder",
       [](PrmBuilder& b) { b.str(kPrmProtocol, "C:\\P\\ZMODEM.EXE").str(kPrmProtocol + 14, "").u16(kPrmRefund, 50); },
       {}, "\t%\n", "\tRefund", ""},
      {"kill private both ways", [](PrmBuilder& b) { b.u8(kPrmGeneralFlags, 0x06); }, {"-V"}, "% \tKILL Private",
       "\tKILL Private\tASK", "% \tKILL Private\tNEVER\n\tKILL Private\tALWAYS\n\tKILL Private\tASK\n"},
      {"secure and relog", [](PrmBuilder& b) { b.u8(kPrmSecureRelog, 0x35); }, {}, "\tSecure", "\tRelog",
       "\tSecure\t5\n\tRelog\t3\n"},
      {"function keys in stored word order",
       [](PrmBuilder& b) {
         // A key has four 16-bit words. Offset 6 is the fourth word of F1, and 9 * kFkeySize + 2
         // is the second word of F10. Words print in stored order as four lower-case hex digits,
         // 0xABCD as abcd, and keys left at zero still get their line.
         b.u16(kPrmFkeys, 0x1234).u16(kPrmFkeys + 6, 0xABCD).u16(kPrmFkeys + 9 * kFkeySize + 2, 0xFFFF);
       },
       {}, "\tALT F1 ", "\tALT F10",
       "\tALT F1  1234 0000 0000 abcd\n\tALT F2  0000 0000 0000 0000\n\tALT F3  0000 0000 0000 0000\n"
       "\tALT F4  0000 0000 0000 0000\n\tALT F5  0000 0000 0000 0000\n\tALT F6  0000 0000 0000 0000\n"
       "\tALT F7  0000 0000 0000 0000\n\tALT F8  0000 0000 0000 0000\n\tALT F9  0000 0000 0000 0000\n"
       "\tALT F10 0000 ffff 0000 0000\n"},
      {"version 17: no function keys, SHOWTIME and AskCity set", {}, {}, "\tLOGON AskCity", "\tLOGON AskCity",
       "\tLOGON AskCity\n", 17},
      {"version 17: SHOWTIME", {}, {}, "\tSHOWTIME", "\tSHOWTIME", "\tSHOWTIME\n", 17},
      {"class limits",
       [](PrmBuilder& b) {
         // The first three class entries, one kClSize apart. A class with nothing to print still
         // leaves its separator line, which is why the expected text has two of them before the
         // first DEFINE.
         size_t c0 = kPrmClassLimits, c1 = c0 + kClSize, c2 = c1 + kClSize;
         b.u8(c0 + kClClassPriv, 0x50);  // ratio 0:0 shows only under -V
         // The class byte supplies the name in each DEFINE line, 0xD0 being Sysop. The file limit
         // is printed unsigned: 40000 read as a signed 16-bit number would be -25536.
         b.u8(c1 + kClClassPriv, 0xD0).u16(c1 + kClCume, 120).u16(c1 + kClTime, 60).u16(c1 + kClFileLimit, 40000);
         // With both ratio numbers set the line reads Ratio 1:10. The DEFINE lines have a fixed
         // order, Cume, Time, File Limit, Logon Baud, File Baud, Ratio, whatever order the fields
         // are set in here.
         b.u16(c1 + kClLogonBaud, 1200).u16(c1 + kClFileBaud, 2400).u8(c1 + kClRatioFirst, 1).u8(c1 + kClRatioSecond, 10);
         b.u8(c2 + kClRatioFirst, 3);  // one ratio number alone is no ratio
       },
       {}, "\t% Session limits", "END SESSION SECTION",
       "\t% Session limits ---\n\t%\n\t%\n\tDEFINE Sysop Cume 120\n\tDEFINE Sysop Time 60\n"
       "\tDEFINE Sysop File Limit 40000\n\tDEFINE Sysop Logon Baud 1200\n\tDEFINE Sysop File Baud 2400\n"
       "\tDEFINE Sysop Ratio 1:10\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\n\t%\nEND SESSION SECTION\n"},
      {"class limits under -V", [](PrmBuilder& b) { b.u8(kPrmClassLimits + kClClassPriv, 0x50); }, {"-V"},
       "\t% Session limits", "\t%\n", ""},
  };
  // Index 7 is the row "two protocols, no placeholder", counted from zero. A row inserted or
  // removed above it shifts the index, and these three assignments would then overwrite another
  // case, so the numbers have to move with the table.
  cases[7].first = "\tEXTERNAL";
  cases[7].last = "\tRefund";
  // The two protocols follow each other directly although their slots are apart, so unused slots
  // between them print nothing, and neither does the commented <program> line. The Refund line
  // ends the slice and proves that no further protocol line comes after the second.
  cases[7].expected = "\tEXTERNAL Protocol C:\\P\\ZMODEM.EXE\n\tEXTERNAL Protocol \n\tRefund\t50\n";
  // Index 14 is the last row, "class limits under -V", and depends on the row order in the same
  // way. The slice begins at the first active DEFINE line, so the zero Cume, Time and other limits
  // must not print active lines ahead of the ratio.
  cases[14].first = "\tDEFINE";
  cases[14].last = "\tDEFINE";
  cases[14].expected = "\tDEFINE Normal Ratio 0:0\n";
  // Has to come after the assignments above, since the rows are read during this call.
  check_sections(cases);
}

}  // namespace
