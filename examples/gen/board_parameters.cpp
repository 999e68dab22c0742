// The sample board's parameter file: a version-18 BBS.PRM in the board root.
#include "examples/gen/board.h"
#include "formats/prm.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"

// Builds the sample board's parameter image in memory and writes it out once at the end. Numbers
// and flags go in first, then the class limits from a small table, then the strings, each placed
// by an offset constant through one PrmBuilder. Directory, language and file names come from
// shared board constants, so they must agree with whatever else uses those names.
bool board_add_parameters(const std::string& dir) {
  PrmBuilder b;
  // The second address sits one kNaSize after the first. The pairs 120/45 and 280/7 also appear in
  // the old board's echo control file.
  b.u8(kPrmTask, 1).address(kPrmAddress, 1, 120, 45, 0).address(kPrmAddress + kNaSize, 2, 280, 7, 0);
  b.u8(kPrmVideo, 2).u16(kPrmMaxBaud, 19200).u16(kPrmComPort, 0).u16(kPrmHandshakeMask, 0x02);
  b.u8(kPrmMultitasker, 2).u8(kPrmEquipFlags, 0x02).u8(kPrmLogFlags, 0x02).u8(kPrmGeneralFlags, 0x04);
  b.u8(kPrmEchoFlags, 0x05).u8(kPrmMiscFlags, 0x08).u8(kPrmSystemFlags, 0x04);
  b.u8(kPrmInboundExit, 50).u8(kPrmTossExit, 51).u8(kPrmEditExit, 52);
  b.u16(kPrmMinLogonBaud, 300).u16(kPrmMinNonttyBaud, 1200).s16(kPrmFileDateFormat, 2);
  b.u8(kPrmLogonLevel, 0x50).u8(kPrmSeenbyPriv, 0xD0).u8(kPrmCtlaPriv, 0xA0);
  // Each listed number picks one byte of the ask table. Entry 0 is set again just below to 0x50,
  // so that write has to stay after this loop.
  for (int bit : {0, 1, 4, 7, 9, 11, 15}) b.u8(kPrmAskPriv + size_t(bit), 0xD0);
  b.u8(kPrmAskPriv + 0, 0x50).u8(kPrmAssumePriv + 0, 0xD0).u8(kPrmAskUucpPriv, 0xB0);
  b.u16(kPrmLogonTimelimit, 10).u16(kPrmSendFlags, 0x8000).u16(kPrmMinimumBaud, 300).u8(kPrmMailerExit, 100);
  struct Limit {
    uint8_t priv;
    uint16_t cume, time, file_limit;
    uint8_t ratio_first, ratio_second;
  } limits[] = {{0x10, 10, 10, 0, 0, 0},      {0x50, 60, 45, 500, 1, 10}, {0x60, 90, 60, 1000, 1, 5},
                {0xA0, 120, 90, 2000, 0, 0}, {0xD0, 999, 999, 0, 0, 0}};
  // c steps through consecutive class records, one per table row: row 0 is written at
  // kPrmClassLimits, row 4 at kPrmClassLimits + 4 * kClSize.
  size_t c = kPrmClassLimits;
  for (const Limit& l : limits) {
    b.u8(c + kClClassPriv, l.priv).u16(c + kClCume, l.cume).u16(c + kClTime, l.time);
    b.u16(c + kClFileLimit, l.file_limit).u8(c + kClRatioFirst, l.ratio_first).u8(c + kClRatioSecond, l.ratio_second);
    c += kClSize;
  }
  b.u16(kPrmFkeys, 0x0D41).u16(kPrmHighMessage, 20).u16(kPrmHighFile, 10).u8(kPrmSecureRelog, 0x21);
  b.u8(kPrmLogonAsk, 0x0D).u16(kPrmExpireMinutes, 60).s8(kPrmExpireDays, 30).u8(kPrmExpirePriv, 0x30);
  b.s8(kPrmLanguageCount, 2).u8(kPrmUserLanguage, 0).u8(kPrmMonitorWidth, 80).u8(kPrmMonitorHeight, 25);
  // 1u << 25 sets bit 25 alone, 0x02000000, while 0x3 sets bits 0 and 1.
  b.u32(kPrmLogonKeys, 0x3).u32(kPrmMakeSectionKeys, 1u << 25).u8(kPrmMaxecho, 0).u8(kPrmFileWhoPriv, 0x50);
  b.u8(kPrmListsysopPriv, 0x50).u8(kPrmSessionFlags, 0x04);

  b.str(kPrmInitString, "ATZ|").str(kPrmDialPrefix, "ATDT").str(kPrmDialSuffix, "|");
  b.str(kPrmBusyString, "ATH1|").str(kPrmSystemPath, kBoardSystemDir).str(kPrmLangDir, kBoardLanguageDir);
  b.str(kPrmMiscPath, "C:\\MISC\\").str(kPrmTempPath, "C:\\TEMP\\").str(kPrmNetinfoPath, kBoardNetInfoDir);
  b.str(kPrmInboundMsgPath, "C:\\IN\\MAIL\\").str(kPrmInboundFilePath, "C:\\IN\\FILES\\");
  b.str(kPrmOutboundPath, "C:\\OUT\\").str(kPrmSystemName, "The Sample Cellar").str(kPrmSysopName, "Ada Quill");
  b.str(kPrmTimeFormat, "%H:%M").str(kPrmDateFormat, "%d %b %y").str(kPrmLogFile, "C:\\LOG\\WREN.LOG");
  b.str(kPrmLogoFile, "C:\\MISC\\LOGO.BBS").str(kPrmWelcomeFile, "C:\\MISC\\WELCOME.BBS");
  b.str(kPrmNewuser1File, "C:\\MISC\\NEWUSER1.BBS").str(kPrmByebyeFile, "C:\\MISC\\BYEBYE.BBS");
  b.str(kPrmEditorhelpFile, "C:\\MISC\\WREDHELP.BBS").str(kPrmQuoteFile, "C:\\MISC\\QUOTES.TXT");
  b.str(kPrmMailerCommand, "MAILER.BAT").str(kPrmEchotossDir, "C:\\NET\\ECHOTOSS.LOG");
  // The second language slot starts two bytes after the first. Two slots are filled here, matching
  // the kPrmLanguageCount of 2 set above.
  b.str(kPrmLanguage, kBoardLanguages[0]).str(kPrmLanguage + 2, kBoardLanguages[1]);
  b.str(kPrmProtocol, "C:\\PROTO\\ZMODEM.EXE").str(kPrmBadechoPath, "C:\\NET\\BAD\\");
  write_file(dir + "/" + kBoardParameterFile, b.bytes());
  return true;
}
