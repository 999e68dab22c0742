// SESSION section: logon, display files, expiry, file and message options,
// outside hand-off, function keys, logoff, ASCII menus and class limits.
#include <cstdio>

#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/sections.h"

namespace {

constexpr uint8_t PRE_REGISTERED = 255;

// A keyword and the string field it prints.
struct FileRow {
  const char* keyword;
  size_t off;
};

void put_filenames(TallowContext& ctx, const FileRow* rows, size_t count) {
  for (size_t i = 0; i < count; i++) put_filename(ctx, rows[i].keyword, rows[i].off);
}
template <size_t N>
void put_filenames(TallowContext& ctx, const FileRow (&rows)[N]) {
  put_filenames(ctx, rows, N);
}

// "\t<text>\n" with the class name of a privilege when it is set, else the
// placeholder comment, whatever -V says.
void put_priv_or(const TallowContext& ctx, const char* format, uint8_t level, const char* placeholder) {
  if (level != 0)
    std::fprintf(ctx.out, format, priv_name(level));
  else
    put_text(ctx, placeholder);
}

void write_logon_group(TallowContext& ctx) {
  put_text(ctx, "%\n%\nSESSION SECTION\n");
  put_text(ctx, "\t%\n\t% Logon information ---\n\t%\n");
  put_number(ctx, "MIN Logon Baud", ctx.prm.u16(PRM_MIN_LOGON_BAUD));
  put_number(ctx, "MIN NonTTY Baud", ctx.prm.u16(PRM_MIN_NONTTY_BAUD));
  progress(ctx, "\nLogon Section...\n");
  put_separator(ctx);
  uint8_t level = ctx.prm.u8(PRM_LOGON_LEVEL);
  if (level == PRE_REGISTERED) {
    put_text(ctx, "\tLOGON\t\tPreRegistered\n");
    if (ctx.opt.full_listing) put_text(ctx, "%\tLOGON Level\t<priv>\n");
  } else {
    std::fprintf(ctx.out, "\tLOGON Level\t%s\n", priv_name(level));
    if (ctx.opt.full_listing) put_text(ctx, "%\tLOGON\t\tPreRegistered\n");
  }
  put_priv_or(ctx, "\tLogon NoPassword\t%s\n", ctx.prm.u8(PRM_NOPASSWORD_PRIV), "%\tLogon NoPassword\t<Priv>\n");
  put_number(ctx, "LOGON Timelimit", ctx.prm.u16(PRM_LOGON_TIMELIMIT));
  uint8_t ask = ctx.prm.u8(PRM_LOGON_ASK);
  put_flag(ctx, "LOGON AskPhone", ask & 0x01);
  put_flag(ctx, "LOGON AskAlias", ask & 0x02);
  put_flag(ctx, "LOGON CanAlias", ask & 0x10);
  put_flag(ctx, "LOGON AskReal", ask & 0x04);
  put_flag(ctx, "LOGON ADDRESS", ask & 0x40);
  put_flag(ctx, "LOGON AskCity", ask & 0x08);
  put_flag(ctx, "LOGON Birthday", ask & 0x20);
  put_filename(ctx, "LOGON MyQuestion", PRM_MYQUESTION_FILE);
  put_number(ctx, "LOGON Xdays", ctx.prm.u16(PRM_LOGON_XDAYS));
  put_number(ctx, "LOGON Xmins", ctx.prm.u16(PRM_LOGON_XMINS));
  put_keys(ctx, "LOGON Keys", ctx.prm.u32(PRM_LOGON_KEYS));
  put_keys(ctx, "LOGON Section", ctx.prm.u32(PRM_LOGON_SECTION));
  uint8_t general = ctx.prm.u8(PRM_GENERAL_FLAGS);
  uint8_t session = ctx.prm.u8(PRM_SESSION_FLAGS);
  put_flag(ctx, "LOGON HIDE PASSWORD", ctx.prm.u8(PRM_SYSTEM_FLAGS) & 0x04);
  put_flag(ctx, "LOGON NOFLAGS", general & 0x20);
  put_flag(ctx, "LOGON HANDHOLD", general & 0x40);
  put_flag(ctx, "LOGON ASCIIMENU", session & 0x02);
  put_flag(ctx, "LOGON HIGH NAMES", session & 0x10);
  put_separator(ctx);

  static constexpr FileRow kShownAtLogon[] = {
      {"USES Logo", PRM_LOGO_FILE},         {"USES MaybeNew", PRM_MAYBENEW_FILE},
      {"USES HistoryMenu", PRM_HISTORYMENU_FILE}, {"USES Welcome", PRM_WELCOME_FILE},
      {"USES NewUser1", PRM_NEWUSER1_FILE}, {"USES NewUser2", PRM_NEWUSER2_FILE},
      {"USES Rookie", PRM_ROOKIE_FILE},     {"USES Quote", PRM_QUOTE_FILE},
      {"USES Config", PRM_CONFIG_FILE},
  };
  put_filenames(ctx, kShownAtLogon);
  put_value(ctx, "USES NameFilter", ctx.prm.str(PRM_NAMEFILTER_FILE));
  static constexpr FileRow kLogonWarnings[] = {
      {"USES BadName", PRM_BADNAME_FILE},   {"USES Yell", PRM_YELL_FILE},
      {"USES DayLimit", PRM_DAYLIMIT_FILE}, {"USES TimeWarn", PRM_TIMEWARN_FILE},
      {"USES TooSlow", PRM_TOOSLOW_FILE},   {"USES BadPassword", PRM_BADPASSWORD_FILE},
      {"USES Make", PRM_MAKE_FILE},
  };
  put_filenames(ctx, kLogonWarnings);
  put_keys(ctx, "MakeSection", ctx.prm.u32(PRM_MAKE_SECTION_KEYS));
  put_filename(ctx, "USES Macro", PRM_MACRO_FILE);
  put_filename(ctx, "USES Interline", PRM_INTERLINE_FILE);
}

void write_expiration_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% Expiration section items ---\n\t%\n");
  static constexpr FileRow kExpiryFiles[] = {
      {"USES XDWarn", PRM_XDWARN_FILE}, {"USES XTWarn", PRM_XTWARN_FILE},
      {"USES XDGone", PRM_XDGONE_FILE}, {"USES XTGone", PRM_XTGONE_FILE},
  };
  put_filenames(ctx, kExpiryFiles);
  put_priv_or(ctx, "\tExpire Priv\t%s\n", ctx.prm.u8(PRM_EXPIRE_PRIV), "%\tExpire Priv\t<none>\n");
  put_number(ctx, "Expire Days", uint16_t(int16_t(ctx.prm.s8(PRM_EXPIRE_DAYS))));
  put_number(ctx, "Expire Minutes", ctx.prm.u16(PRM_EXPIRE_MINUTES));
}

void write_protocols(const TallowContext& ctx) {
  bool any = false;
  for (int i = 0; i < PRM_PROTOCOL_FIELDS; i++) {
    const char* protocol = ctx.prm.str(PRM_PROTOCOL + 2 * size_t(i));
    if (!protocol) continue;
    std::fprintf(ctx.out, "\tEXTERNAL Protocol %s\n", protocol);
    any = true;
  }
  if (!any) put_text(ctx, "%\tEXTERNAL Protocol\t<program>\n");
}

void write_file_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% File section items ---\n\t%\n");
  static constexpr FileRow kFileHelp[] = {
      {"USES LocateHelp", PRM_LOCATEHELP_FILE}, {"USES ContentsHelp", PRM_CONTENTSHELP_FILE},
      {"USES XferBaud", PRM_XFERBAUD_FILE},     {"USES FileAreas", PRM_FILEAREAS_FILE},
  };
  put_filenames(ctx, kFileHelp);
  put_value(ctx, "USES Download", ctx.prm.str(PRM_DOWNLOAD_FILE));
  put_value(ctx, "USES Upload", ctx.prm.str(PRM_UPLOAD_FILE));
  put_value(ctx, "FILE WHO", priv_name(ctx.prm.u8(PRM_FILE_WHO_PRIV)));
  uint8_t raw = ctx.prm.u8(PRM_FILE_RAW_PRIV);
  if (raw != 0)
    put_value(ctx, "FILE RAW", priv_name(raw));
  else
    put_text(ctx, "\tFILE RAW\tNORMAL\n");
  int16_t date = ctx.prm.s16(PRM_FILE_DATE_FORMAT);
  put_flag(ctx, "FILE Date\tAutomatic", date == 0);
  put_flag(ctx, "FILE Date\tyymmdd", date == 1);
  put_flag(ctx, "FILE Date\tmm/dd/yy", date == 2);
  put_flag(ctx, "FILE Date\tmm-dd-yy", date == 3);
  put_flag(ctx, "FILE Date\tdd mmm yy", date == 6);
  put_flag(ctx, "FILE Date\tdd mmm yyyy", date == 7);
  put_flag(ctx, "FILE Date\tnone", date == -1);
  put_separator(ctx);
  write_protocols(ctx);
  put_number(ctx, "Refund", ctx.prm.u16(PRM_REFUND));
  put_flag(ctx, "EUROPE", ctx.prm.u8(PRM_GENERAL_FLAGS) & 0x08);
}

void write_message_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% Message section information ---\n\t%\n");
  put_filename(ctx, "USES MsgAreas", PRM_MSGAREAS_FILE);
  put_value(ctx, "LOCAL Editor", ctx.prm.str(PRM_LOCAL_EDITOR));
  static constexpr FileRow kEditorHelp[] = {
      {"USES LOREhelp", PRM_LOREHELP_FILE},
      {"USES WrEd", PRM_EDITORHELP_FILE},
      {"USES ReplaceHelp", PRM_REPLACEHELP_FILE},
      {"USES InquireHelp", PRM_INQUIREHELP_FILE},
  };
  put_filenames(ctx, kEditorHelp);
  uint8_t general = ctx.prm.u8(PRM_GENERAL_FLAGS);
  uint8_t misc = ctx.prm.u8(PRM_MISC_FLAGS);
  put_flag(ctx, "EDIT Disable Userlist", misc & 0x01);
  put_flag(ctx, "KILL Private\tNEVER", (general & 0x06) == 0);
  put_flag(ctx, "KILL Private\tALWAYS", general & 0x02);
  put_flag(ctx, "KILL Private\tASK", general & 0x04);
  put_flag(ctx, "LASTREAD", misc & 0x08);
}

void write_outside_to_misc_groups(TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% Outside information ---\n\t%\n");
  put_filename(ctx, "USES Leaving", PRM_LEAVING_FILE);
  put_filename(ctx, "USES Returning", PRM_RETURNING_FILE);
  uint8_t secure_relog = ctx.prm.u8(PRM_SECURE_RELOG);
  std::fprintf(ctx.out, "\tSecure\t%d\n", secure_relog & 0x0F);
  std::fprintf(ctx.out, "\tRelog\t%d\n", secure_relog >> 4);

  put_text(ctx, "\n\t%\n\t% Function key assignments ---\n\t%\n");
  for (int n = 1; n <= FKEY_COUNT; n++) {
    const uint8_t* key = ctx.prm.at(PRM_FKEYS + size_t(n - 1) * FKEY_SIZE);
    std::fprintf(ctx.out, "\tALT F%-2d %04x %04x %04x %04x\n", n, unsigned(le16(key)), unsigned(le16(key + 2)),
                unsigned(le16(key + 4)), unsigned(le16(key + 6)));
  }

  put_text(ctx, "\n\t%\n\t% Logoff items ---\n\t%\n");
  put_flag(ctx, "LOGOFF MESSAGES", ctx.prm.u8(PRM_SESSION_FLAGS) & 0x04);
  put_number(ctx, "AFTER Call\tExit", ctx.prm.u8(PRM_CALL_EXIT));
  put_number(ctx, "AFTER Relog\tExit", ctx.prm.u8(PRM_RELOG_EXIT));
  put_number(ctx, "AFTER Upload\tExit", ctx.prm.u8(PRM_UPLOAD_EXIT));
  put_filename(ctx, "USES ByeBye", PRM_BYEBYE_FILE);

  put_text(ctx, "\n\t%\n\t% Misc. session stuff ---\n\t%\n");
  put_value(ctx, "LISTSYSOP", priv_name(ctx.prm.u8(PRM_LISTSYSOP_PRIV)));
  put_flag(ctx, "SHOWTIME", ctx.prm.u8(PRM_GENERAL_FLAGS) & 0x10);
  put_value(ctx, "FORMAT Time", ctx.prm.str(PRM_TIME_FORMAT));
  put_value(ctx, "FORMAT Date", ctx.prm.str(PRM_DATE_FORMAT));
}

void write_ascii_menu_group(TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% ASCII Menus ---\n\t%\n");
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
  put_filenames(ctx, kMenus);
}

void write_class_limit(const TallowContext& ctx, const uint8_t* limit) {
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
    if (value != 0) std::fprintf(ctx.out, n.format, name, unsigned(value));
  }
  uint8_t first = limit[CL_RATIO_FIRST], second = limit[CL_RATIO_SECOND];
  if ((first != 0 && second != 0) || (ctx.opt.full_listing && priv != 0))
    std::fprintf(ctx.out, "\tDEFINE %s Ratio %d:%d\n", name, first, second);
  put_separator(ctx);
}

void write_limits_group(const TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% Session limits ---\n\t%\n");
  progress(ctx, "\nUser Limits Section...\n");
  for (int c = 0; c < CLASS_LIMIT_COUNT; c++)
    write_class_limit(ctx, ctx.prm.at(PRM_CLASS_LIMITS + size_t(c) * CL_SIZE));
  put_text(ctx, "\t%\nEND SESSION SECTION\n");
}

}  // namespace

void write_session_section(TallowContext& ctx) {
  write_logon_group(ctx);
  write_expiration_group(ctx);
  write_file_group(ctx);
  write_message_group(ctx);
  write_outside_to_misc_groups(ctx);
  write_ascii_menu_group(ctx);
  write_limits_group(ctx);
}
