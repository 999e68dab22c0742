// The sample board's parameter file: a version-18 BBS.PRM in the board root.
#include "examples/gen/board.h"
#include "formats/prm.h"
#include "tests/support/files.h"
#include "tests/support/prm_builder.h"

bool board_add_parameters(const std::string& dir) {
  PrmBuilder b;
  b.u8(PRM_TASK, 1).address(PRM_ADDRESS, 1, 120, 45, 0).address(PRM_ADDRESS + NA_SIZE, 2, 280, 7, 0);
  b.u8(PRM_VIDEO, 2).u16(PRM_MAX_BAUD, 19200).u16(PRM_COM_PORT, 0).u16(PRM_HANDSHAKE_MASK, 0x02);
  b.u8(PRM_MULTITASKER, 2).u8(PRM_EQUIP_FLAGS, 0x02).u8(PRM_LOG_FLAGS, 0x02).u8(PRM_GENERAL_FLAGS, 0x04);
  b.u8(PRM_ECHO_FLAGS, 0x05).u8(PRM_MISC_FLAGS, 0x08).u8(PRM_SYSTEM_FLAGS, 0x04);
  b.u8(PRM_INBOUND_EXIT, 50).u8(PRM_TOSS_EXIT, 51).u8(PRM_EDIT_EXIT, 52);
  b.u16(PRM_MIN_LOGON_BAUD, 300).u16(PRM_MIN_NONTTY_BAUD, 1200).s16(PRM_FILE_DATE_FORMAT, 2);
  b.u8(PRM_LOGON_LEVEL, 0x50).u8(PRM_SEENBY_PRIV, 0xD0).u8(PRM_CTLA_PRIV, 0xA0);
  for (int bit : {0, 1, 4, 7, 9, 11, 15}) b.u8(PRM_ASK_PRIV + size_t(bit), 0xD0);
  b.u8(PRM_ASK_PRIV + 0, 0x50).u8(PRM_ASSUME_PRIV + 0, 0xD0).u8(PRM_ASK_UUCP_PRIV, 0xB0);
  b.u16(PRM_LOGON_TIMELIMIT, 10).u16(PRM_SEND_FLAGS, 0x8000).u16(PRM_MINIMUM_BAUD, 300).u8(PRM_MAILER_EXIT, 100);
  struct Limit {
    uint8_t priv;
    uint16_t cume, time, file_limit;
    uint8_t ratio_first, ratio_second;
  } limits[] = {{0x10, 10, 10, 0, 0, 0},      {0x50, 60, 45, 500, 1, 10}, {0x60, 90, 60, 1000, 1, 5},
                {0xA0, 120, 90, 2000, 0, 0}, {0xD0, 999, 999, 0, 0, 0}};
  size_t c = PRM_CLASS_LIMITS;
  for (const Limit& l : limits) {
    b.u8(c + CL_CLASS_PRIV, l.priv).u16(c + CL_CUME, l.cume).u16(c + CL_TIME, l.time);
    b.u16(c + CL_FILE_LIMIT, l.file_limit).u8(c + CL_RATIO_FIRST, l.ratio_first).u8(c + CL_RATIO_SECOND, l.ratio_second);
    c += CL_SIZE;
  }
  b.u16(PRM_FKEYS, 0x0D41).u16(PRM_HIGH_MESSAGE, 20).u16(PRM_HIGH_FILE, 10).u8(PRM_SECURE_RELOG, 0x21);
  b.u8(PRM_LOGON_ASK, 0x0D).u16(PRM_EXPIRE_MINUTES, 60).s8(PRM_EXPIRE_DAYS, 30).u8(PRM_EXPIRE_PRIV, 0x30);
  b.s8(PRM_LANGUAGE_COUNT, 2).u8(PRM_USER_LANGUAGE, 0).u8(PRM_MONITOR_WIDTH, 80).u8(PRM_MONITOR_HEIGHT, 25);
  b.u32(PRM_LOGON_KEYS, 0x3).u32(PRM_MAKE_SECTION_KEYS, 1u << 25).u8(PRM_MAXECHO, 0).u8(PRM_FILE_WHO_PRIV, 0x50);
  b.u8(PRM_LISTSYSOP_PRIV, 0x50).u8(PRM_SESSION_FLAGS, 0x04);

  b.str(PRM_INIT_STRING, "ATZ|").str(PRM_DIAL_PREFIX, "ATDT").str(PRM_DIAL_SUFFIX, "|");
  b.str(PRM_BUSY_STRING, "ATH1|").str(PRM_SYSTEM_PATH, kBoardSystemDir).str(PRM_LANG_DIR, kBoardLanguageDir);
  b.str(PRM_MISC_PATH, "C:\\MISC\\").str(PRM_TEMP_PATH, "C:\\TEMP\\").str(PRM_NETINFO_PATH, kBoardNetInfoDir);
  b.str(PRM_INBOUND_MSG_PATH, "C:\\IN\\MAIL\\").str(PRM_INBOUND_FILE_PATH, "C:\\IN\\FILES\\");
  b.str(PRM_OUTBOUND_PATH, "C:\\OUT\\").str(PRM_SYSTEM_NAME, "The Sample Cellar").str(PRM_SYSOP_NAME, "Ada Quill");
  b.str(PRM_TIME_FORMAT, "%H:%M").str(PRM_DATE_FORMAT, "%d %b %y").str(PRM_LOG_FILE, "C:\\LOG\\WREN.LOG");
  b.str(PRM_LOGO_FILE, "C:\\MISC\\LOGO.BBS").str(PRM_WELCOME_FILE, "C:\\MISC\\WELCOME.BBS");
  b.str(PRM_NEWUSER1_FILE, "C:\\MISC\\NEWUSER1.BBS").str(PRM_BYEBYE_FILE, "C:\\MISC\\BYEBYE.BBS");
  b.str(PRM_EDITORHELP_FILE, "C:\\MISC\\WREDHELP.BBS").str(PRM_QUOTE_FILE, "C:\\MISC\\QUOTES.TXT");
  b.str(PRM_MAILER_COMMAND, "MAILER.BAT").str(PRM_ECHOTOSS_DIR, "C:\\NET\\ECHOTOSS.LOG");
  b.str(PRM_LANGUAGE, kBoardLanguages[0]).str(PRM_LANGUAGE + 2, kBoardLanguages[1]);
  b.str(PRM_PROTOCOL, "C:\\PROTO\\ZMODEM.EXE").str(PRM_BADECHO_PATH, "C:\\NET\\BAD\\");
  write_file(dir + "/" + kBoardParameterFile, b.bytes());
  return true;
}
