// SESSION section: logon, display files, expiry, file and message options,
// outside hand-off, function keys, logoff, ASCII menus and class limits.
#include <cstdio>

#include "tallow/ctl_writer.h"
#include "tallow/sections.h"
#include "tallow/tallow.h"

namespace {

constexpr uint8_t PRE_REGISTERED = 255;

// A keyword and the string field it prints.
struct FileRow {
  const char* keyword;
  size_t off;
};

void put_filenames(const FileRow* rows, size_t count) {
  for (size_t i = 0; i < count; i++) put_filename(rows[i].keyword, prm.str(rows[i].off));
}
template <size_t N>
void put_filenames(const FileRow (&rows)[N]) {
  put_filenames(rows, N);
}

// "\t<text>\n" with the class name of a privilege when it is set, else the
// placeholder comment, whatever -V says.
void put_priv_or(const char* format, uint8_t level, const char* placeholder) {
  if (level != 0)
    std::printf(format, priv_name(level));
  else
    put_text(placeholder);
}

void write_logon_group() {
  put_text("%\n%\nSESSION SECTION\n");
  put_text("\t%\n\t% Logon information ---\n\t%\n");
  put_number("MIN Logon Baud", prm.u16(PRM_MIN_LOGON_BAUD));
  put_number("MIN NonTTY Baud", prm.u16(PRM_MIN_NONTTY_BAUD));
  progress("\nLogon Section...\n");
  put_separator();
  uint8_t level = prm.u8(PRM_LOGON_LEVEL);
  if (level == PRE_REGISTERED) {
    put_text("\tLOGON\t\tPreRegistered\n");
    if (full_listing) put_text("%\tLOGON Level\t<priv>\n");
  } else {
    std::printf("\tLOGON Level\t%s\n", priv_name(level));
    if (full_listing) put_text("%\tLOGON\t\tPreRegistered\n");
  }
  put_priv_or("\tLogon NoPassword\t%s\n", prm.u8(PRM_NOPASSWORD_PRIV), "%\tLogon NoPassword\t<Priv>\n");
  put_number("LOGON Timelimit", prm.u16(PRM_LOGON_TIMELIMIT));
  uint8_t ask = prm.u8(PRM_LOGON_ASK);
  put_flag("LOGON AskPhone", ask & 0x01);
  put_flag("LOGON AskAlias", ask & 0x02);
  put_flag("LOGON CanAlias", ask & 0x10);
  put_flag("LOGON AskReal", ask & 0x04);
  put_flag("LOGON ADDRESS", ask & 0x40);
  put_flag("LOGON AskCity", ask & 0x08);
  put_flag("LOGON Birthday", ask & 0x20);
  put_filename("LOGON MyQuestion", prm.str(PRM_MYQUESTION_FILE));
  put_number("LOGON Xdays", prm.u16(PRM_LOGON_XDAYS));
  put_number("LOGON Xmins", prm.u16(PRM_LOGON_XMINS));
  put_keys("LOGON Keys", prm.u32(PRM_LOGON_KEYS));
  put_keys("LOGON Section", prm.u32(PRM_LOGON_SECTION));
  uint8_t general = prm.u8(PRM_GENERAL_FLAGS);
  uint8_t session = prm.u8(PRM_SESSION_FLAGS);
  put_flag("LOGON HIDE PASSWORD", prm.u8(PRM_SYSTEM_FLAGS) & 0x04);
  put_flag("LOGON NOFLAGS", general & 0x20);
  put_flag("LOGON HANDHOLD", general & 0x40);
  put_flag("LOGON ASCIIMENU", session & 0x02);
  put_flag("LOGON HIGH NAMES", session & 0x10);
  put_separator();

  static constexpr FileRow kShownAtLogon[] = {
      {"USES Logo", PRM_LOGO_FILE},         {"USES MaybeNew", PRM_MAYBENEW_FILE},
      {"USES HistoryMenu", PRM_HISTORYMENU_FILE}, {"USES Welcome", PRM_WELCOME_FILE},
      {"USES NewUser1", PRM_NEWUSER1_FILE}, {"USES NewUser2", PRM_NEWUSER2_FILE},
      {"USES Rookie", PRM_ROOKIE_FILE},     {"USES Quote", PRM_QUOTE_FILE},
      {"USES Config", PRM_CONFIG_FILE},
  };
  put_filenames(kShownAtLogon);
  put_value("USES NameFilter", prm.str(PRM_NAMEFILTER_FILE));
  static constexpr FileRow kLogonWarnings[] = {
      {"USES BadName", PRM_BADNAME_FILE},   {"USES Yell", PRM_YELL_FILE},
      {"USES DayLimit", PRM_DAYLIMIT_FILE}, {"USES TimeWarn", PRM_TIMEWARN_FILE},
      {"USES TooSlow", PRM_TOOSLOW_FILE},   {"USES BadPassword", PRM_BADPASSWORD_FILE},
      {"USES Make", PRM_MAKE_FILE},
  };
  put_filenames(kLogonWarnings);
  put_keys("MakeSection", prm.u32(PRM_MAKE_SECTION_KEYS));
  put_filename("USES Macro", prm.str(PRM_MACRO_FILE));
  put_filename("USES Interline", prm.str(PRM_INTERLINE_FILE));
}

void write_expiration_group() {
  put_text("\t%\n\t% Expiration section items ---\n\t%\n");
  static constexpr FileRow kExpiryFiles[] = {
      {"USES XDWarn", PRM_XDWARN_FILE}, {"USES XTWarn", PRM_XTWARN_FILE},
      {"USES XDGone", PRM_XDGONE_FILE}, {"USES XTGone", PRM_XTGONE_FILE},
  };
  put_filenames(kExpiryFiles);
  put_priv_or("\tExpire Priv\t%s\n", prm.u8(PRM_EXPIRE_PRIV), "%\tExpire Priv\t<none>\n");
  put_number("Expire Days", uint16_t(int16_t(prm.s8(PRM_EXPIRE_DAYS))));
  put_number("Expire Minutes", prm.u16(PRM_EXPIRE_MINUTES));
}

void write_protocols() {
  bool any = false;
  for (int i = 0; i < PRM_PROTOCOL_FIELDS; i++) {
    const char* protocol = prm.str(PRM_PROTOCOL + 2 * size_t(i));
    if (!protocol) continue;
    std::printf("\tEXTERNAL Protocol %s\n", protocol);
    any = true;
  }
  if (!any) put_text("%\tEXTERNAL Protocol\t<program>\n");
}

void write_file_group() {
  put_text("\t%\n\t% File section items ---\n\t%\n");
  static constexpr FileRow kFileHelp[] = {
      {"USES LocateHelp", PRM_LOCATEHELP_FILE}, {"USES ContentsHelp", PRM_CONTENTSHELP_FILE},
      {"USES XferBaud", PRM_XFERBAUD_FILE},     {"USES FileAreas", PRM_FILEAREAS_FILE},
  };
  put_filenames(kFileHelp);
  put_value("USES Download", prm.str(PRM_DOWNLOAD_FILE));
  put_value("USES Upload", prm.str(PRM_UPLOAD_FILE));
  put_value("FILE WHO", priv_name(prm.u8(PRM_FILE_WHO_PRIV)));
  uint8_t raw = prm.u8(PRM_FILE_RAW_PRIV);
  if (raw != 0)
    put_value("FILE RAW", priv_name(raw));
  else
    put_text("\tFILE RAW\tNORMAL\n");
  int16_t date = prm.s16(PRM_FILE_DATE_FORMAT);
  put_flag("FILE Date\tAutomatic", date == 0);
  put_flag("FILE Date\tyymmdd", date == 1);
  put_flag("FILE Date\tmm/dd/yy", date == 2);
  put_flag("FILE Date\tmm-dd-yy", date == 3);
  put_flag("FILE Date\tdd mmm yy", date == 6);
  put_flag("FILE Date\tdd mmm yyyy", date == 7);
  put_flag("FILE Date\tnone", date == -1);
  put_separator();
  write_protocols();
  put_number("Refund", prm.u16(PRM_REFUND));
  put_flag("EUROPE", prm.u8(PRM_GENERAL_FLAGS) & 0x08);
}

void write_message_group() {
  put_text("\t%\n\t% Message section information ---\n\t%\n");
  put_filename("USES MsgAreas", prm.str(PRM_MSGAREAS_FILE));
  put_value("LOCAL Editor", prm.str(PRM_LOCAL_EDITOR));
  static constexpr FileRow kEditorHelp[] = {
      {"USES LOREhelp", PRM_LOREHELP_FILE},
      {"USES WrEd", PRM_EDITORHELP_FILE},
      {"USES ReplaceHelp", PRM_REPLACEHELP_FILE},
      {"USES InquireHelp", PRM_INQUIREHELP_FILE},
  };
  put_filenames(kEditorHelp);
  uint8_t general = prm.u8(PRM_GENERAL_FLAGS);
  uint8_t misc = prm.u8(PRM_MISC_FLAGS);
  put_flag("EDIT Disable Userlist", misc & 0x01);
  put_flag("KILL Private\tNEVER", (general & 0x06) == 0);
  put_flag("KILL Private\tALWAYS", general & 0x02);
  put_flag("KILL Private\tASK", general & 0x04);
  put_flag("LASTREAD", misc & 0x08);
}

void write_outside_to_misc_groups() {
  put_text("\n\t%\n\t% Outside information ---\n\t%\n");
  put_filename("USES Leaving", prm.str(PRM_LEAVING_FILE));
  put_filename("USES Returning", prm.str(PRM_RETURNING_FILE));
  uint8_t secure_relog = prm.u8(PRM_SECURE_RELOG);
  std::printf("\tSecure\t%d\n", secure_relog & 0x0F);
  std::printf("\tRelog\t%d\n", secure_relog >> 4);

  put_text("\n\t%\n\t% Function key assignments ---\n\t%\n");
  for (int n = 1; n <= FKEY_COUNT; n++) {
    const uint8_t* key = prm.at(PRM_FKEYS + size_t(n - 1) * FKEY_SIZE);
    std::printf("\tALT F%-2d %04x %04x %04x %04x\n", n, unsigned(le16(key)), unsigned(le16(key + 2)),
                unsigned(le16(key + 4)), unsigned(le16(key + 6)));
  }

  put_text("\n\t%\n\t% Logoff items ---\n\t%\n");
  put_flag("LOGOFF MESSAGES", prm.u8(PRM_SESSION_FLAGS) & 0x04);
  put_number("AFTER Call\tExit", prm.u8(PRM_CALL_EXIT));
  put_number("AFTER Relog\tExit", prm.u8(PRM_RELOG_EXIT));
  put_number("AFTER Upload\tExit", prm.u8(PRM_UPLOAD_EXIT));
  put_filename("USES ByeBye", prm.str(PRM_BYEBYE_FILE));

  put_text("\n\t%\n\t% Misc. session stuff ---\n\t%\n");
  put_value("LISTSYSOP", priv_name(prm.u8(PRM_LISTSYSOP_PRIV)));
  put_flag("SHOWTIME", prm.u8(PRM_GENERAL_FLAGS) & 0x10);
  put_value("FORMAT Time", prm.str(PRM_TIME_FORMAT));
  put_value("FORMAT Date", prm.str(PRM_DATE_FORMAT));
}

void write_ascii_menu_group() {
  put_text("\n\t%\n\t% ASCII Menus ---\n\t%\n");
  static constexpr FileRow kMenus[] = {
      {"USES MainMenu", PRM_MAINMENU_FILE},
      {"USES ConfMenu", PRM_CONFMENU_FILE},
      {"USES SectMenu", PRM_SECTMENU_FILE},
      {"USES SysopMenu", PRM_SYSOPMENU_FILE},
      {"USES CUSTOM1Menu", PRM_CUSTOMMENU_FILE + 0},
      {"USES CUSTOM2Menu", PRM_CUSTOMMENU_FILE + 2},
      {"USES CUSTOM3Menu", PRM_CUSTOMMENU_FILE + 4},
      {"USES CUSTOM4Menu", PRM_CUSTOMMENU_FILE + 6},
      {"USES CUSTOM5Menu", PRM_CUSTOMMENU_FILE + 8},
      {"USES CUSTOM6Menu", PRM_CUSTOMMENU_FILE + 10},
      {"USES Barricade", PRM_BARRICADE_FILE},
  };
  put_filenames(kMenus);
}

void write_class_limit(const uint8_t* limit) {
  uint8_t priv = limit[CL_CLASS_PRIV];
  const char* name = priv_name(priv);
  struct Number {
    const char* format;
    size_t off;
  };
  static constexpr Number kNumbers[] = {
      {"\tDEFINE %s Cume %u\n", CL_CUME},
      {"\tDEFINE %s Time %u\n", CL_TIME},
      {"\tDEFINE %s File Limit %u\n", CL_FILE_LIMIT},
      {"\tDEFINE %s Logon Baud %u\n", CL_LOGON_BAUD},
      {"\tDEFINE %s File Baud %u\n", CL_FILE_BAUD},
  };
  for (const Number& n : kNumbers) {
    uint16_t value = le16(limit + n.off);
    if (value != 0) std::printf(n.format, name, unsigned(value));
  }
  uint8_t first = limit[CL_RATIO_FIRST], second = limit[CL_RATIO_SECOND];
  if ((first != 0 && second != 0) || (full_listing && priv != 0))
    std::printf("\tDEFINE %s Ratio %d:%d\n", name, first, second);
  put_separator();
}

void write_limits_group() {
  put_text("\n\t%\n\t% Session limits ---\n\t%\n");
  progress("\nUser Limits Section...\n");
  for (int c = 0; c < CLASS_LIMIT_COUNT; c++) write_class_limit(prm.at(PRM_CLASS_LIMITS + size_t(c) * CL_SIZE));
  put_text("\t%\nEND SESSION SECTION\n");
}

}  // namespace

void write_session_section() {
  write_logon_group();
  write_expiration_group();
  write_file_group();
  write_message_group();
  write_outside_to_misc_groups();
  write_ascii_menu_group();
  write_limits_group();
}
