// SESSION section: logon, display files, expiry, file and message options,
// outside hand-off, function keys, logoff, ASCII menus and class limits.
#include <cstdio>

#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/sections.h"

namespace {

// Turns the session fields of the parameter record into control text, one group of lines after
// another, in the order in which write_session_section calls the group writers. Each group reads
// its fields from ctx.prm by offset and either hands them to the put_ helpers or prints them
// straight to ctx.out. The logon group writes the section's heading and the limits group its end
// line, so these two have to stay first and last. Groups that show file names take ctx non-const,
// because showing a name changes it in the record.
constexpr uint8_t kPreRegistered = 255;

// A keyword and the string field it prints.
struct FileRow {
  const char* keyword;
  size_t off;
};

// The order of the rows is the order of the lines written. Rows carry offsets rather than strings,
// so that put_filename can reach the field in the record itself.
void put_filenames(TallowContext& ctx, const FileRow* rows, size_t count) {
  for (size_t i = 0; i < count; i++) put_filename(ctx, rows[i].keyword, rows[i].off);
}
// Takes the row count from the array's type, so a table can grow without a count to keep in step.
// It needs a real array: a pointer to rows has to go through the overload above with its count.
template <size_t N>
void put_filenames(TallowContext& ctx, const FileRow (&rows)[N]) {
  put_filenames(ctx, rows, N);
}

// "<text><class name>\n" for a privilege that is set, else the placeholder
// comment, whatever -V says.
void put_priv_or(const TallowContext& ctx, const char* text, uint8_t level, const char* placeholder) {
  if (level != 0)
    ctx.out.put(text).put(priv_name(level)).put('\n');
  else
    put_text(ctx, placeholder);
}

void write_logon_group(TallowContext& ctx) {
  put_text(ctx, "%\n%\nSESSION SECTION\n");
  put_text(ctx, "\t%\n\t% Logon information ---\n\t%\n");
  put_number(ctx, "MIN Logon Baud", ctx.prm.u16(kPrmMinLogonBaud));
  put_number(ctx, "MIN NonTTY Baud", ctx.prm.u16(kPrmMinNonttyBaud));
  progress(ctx, "\nLogon Section...\n");
  put_separator(ctx);
  uint8_t level = ctx.prm.u8(kPrmLogonLevel);
  if (level == kPreRegistered) {
    put_text(ctx, "\tLOGON\t\tPreRegistered\n");
    if (ctx.opt.full_listing) put_text(ctx, "%\tLOGON Level\t<priv>\n");
  } else {
    ctx.out.put("\tLOGON Level\t").put(priv_name(level)).put('\n');
    if (ctx.opt.full_listing) put_text(ctx, "%\tLOGON\t\tPreRegistered\n");
  }
  put_priv_or(ctx, "\tLogon NoPassword\t", ctx.prm.u8(kPrmNopasswordPriv), "%\tLogon NoPassword\t<Priv>\n");
  put_number(ctx, "LOGON Timelimit", ctx.prm.u16(kPrmLogonTimelimit));
  uint8_t ask = ctx.prm.u8(kPrmLogonAsk);
  put_flag(ctx, "LOGON AskPhone", ask & 0x01);
  put_flag(ctx, "LOGON AskAlias", ask & 0x02);
  put_flag(ctx, "LOGON CanAlias", ask & 0x10);
  put_flag(ctx, "LOGON AskReal", ask & 0x04);
  put_flag(ctx, "LOGON ADDRESS", ask & 0x40);
  put_flag(ctx, "LOGON AskCity", ask & 0x08);
  put_flag(ctx, "LOGON Birthday", ask & 0x20);
  put_filename(ctx, "LOGON MyQuestion", kPrmMyquestionFile);
  put_number(ctx, "LOGON Xdays", ctx.prm.u16(kPrmLogonXdays));
  put_number(ctx, "LOGON Xmins", ctx.prm.u16(kPrmLogonXmins));
  put_keys(ctx, "LOGON Keys", ctx.prm.u32(kPrmLogonKeys));
  put_keys(ctx, "LOGON Section", ctx.prm.u32(kPrmLogonSection));
  uint8_t general = ctx.prm.u8(kPrmGeneralFlags);
  uint8_t session = ctx.prm.u8(kPrmSessionFlags);
  put_flag(ctx, "LOGON HIDE PASSWORD", ctx.prm.u8(kPrmSystemFlags) & 0x04);
  put_flag(ctx, "LOGON NOFLAGS", general & 0x20);
  put_flag(ctx, "LOGON HANDHOLD", general & 0x40);
  put_flag(ctx, "LOGON ASCIIMENU", session & 0x02);
  put_flag(ctx, "LOGON HIGH NAMES", session & 0x10);
  put_separator(ctx);

  static constexpr FileRow kShownAtLogon[] = {
      {"USES Logo", kPrmLogoFile},         {"USES MaybeNew", kPrmMaybenewFile},
      {"USES HistoryMenu", kPrmHistorymenuFile}, {"USES Welcome", kPrmWelcomeFile},
      {"USES NewUser1", kPrmNewuser1File}, {"USES NewUser2", kPrmNewuser2File},
      {"USES Rookie", kPrmRookieFile},     {"USES Quote", kPrmQuoteFile},
      {"USES Config", kPrmConfigFile},
  };
  put_filenames(ctx, kShownAtLogon);
  put_value(ctx, "USES NameFilter", ctx.prm.str(kPrmNamefilterFile));
  static constexpr FileRow kLogonWarnings[] = {
      {"USES BadName", kPrmBadnameFile},   {"USES Yell", kPrmYellFile},
      {"USES DayLimit", kPrmDaylimitFile}, {"USES TimeWarn", kPrmTimewarnFile},
      {"USES TooSlow", kPrmTooslowFile},   {"USES BadPassword", kPrmBadpasswordFile},
      {"USES Make", kPrmMakeFile},
  };
  put_filenames(ctx, kLogonWarnings);
  put_keys(ctx, "MakeSection", ctx.prm.u32(kPrmMakeSectionKeys));
  put_filename(ctx, "USES Macro", kPrmMacroFile);
  put_filename(ctx, "USES Interline", kPrmInterlineFile);
}

void write_expiration_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% Expiration section items ---\n\t%\n");
  static constexpr FileRow kExpiryFiles[] = {
      {"USES XDWarn", kPrmXdwarnFile}, {"USES XTWarn", kPrmXtwarnFile},
      {"USES XDGone", kPrmXdgoneFile}, {"USES XTGone", kPrmXtgoneFile},
  };
  put_filenames(ctx, kExpiryFiles);
  put_priv_or(ctx, "\tExpire Priv\t", ctx.prm.u8(kPrmExpirePriv), "%\tExpire Priv\t<none>\n");
  put_number(ctx, "Expire Days", uint16_t(int16_t(ctx.prm.s8(kPrmExpireDays))));
  put_number(ctx, "Expire Minutes", ctx.prm.u16(kPrmExpireMinutes));
}

void write_protocols(const TallowContext& ctx) {
  bool any = false;
  for (int i = 0; i < kPrmProtocolFields; i++) {
    const char* protocol = ctx.prm.str(kPrmProtocol + 2 * size_t(i));
    if (!protocol) continue;
    ctx.out.put("\tEXTERNAL Protocol ").put(protocol).put('\n');
    any = true;
  }
  if (!any) put_text(ctx, "%\tEXTERNAL Protocol\t<program>\n");
}

void write_file_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% File section items ---\n\t%\n");
  static constexpr FileRow kFileHelp[] = {
      {"USES LocateHelp", kPrmLocatehelpFile}, {"USES ContentsHelp", kPrmContentshelpFile},
      {"USES XferBaud", kPrmXferbaudFile},     {"USES FileAreas", kPrmFileareasFile},
  };
  put_filenames(ctx, kFileHelp);
  put_value(ctx, "USES Download", ctx.prm.str(kPrmDownloadFile));
  put_value(ctx, "USES Upload", ctx.prm.str(kPrmUploadFile));
  put_value(ctx, "FILE WHO", priv_name(ctx.prm.u8(kPrmFileWhoPriv)));
  // Level 0 is written as the live line NORMAL and not as a comment, whereas FILE WHO above looks
  // its level up even when it is 0.
  uint8_t raw = ctx.prm.u8(kPrmFileRawPriv);
  if (raw != 0)
    put_value(ctx, "FILE RAW", priv_name(raw));
  else
    put_text(ctx, "\tFILE RAW\tNORMAL\n");
  // Read as signed because "none" is stored as -1, which an unsigned read would turn into 65535.
  // At most one of the seven comparisons holds; a value such as 4 or 5 matches none of them.
  int16_t date = ctx.prm.s16(kPrmFileDateFormat);
  put_flag(ctx, "FILE Date\tAutomatic", date == 0);
  put_flag(ctx, "FILE Date\tyymmdd", date == 1);
  put_flag(ctx, "FILE Date\tmm/dd/yy", date == 2);
  put_flag(ctx, "FILE Date\tmm-dd-yy", date == 3);
  put_flag(ctx, "FILE Date\tdd mmm yy", date == 6);
  put_flag(ctx, "FILE Date\tdd mmm yyyy", date == 7);
  put_flag(ctx, "FILE Date\tnone", date == -1);
  put_separator(ctx);
  write_protocols(ctx);
  put_number(ctx, "Refund", ctx.prm.u16(kPrmRefund));
  put_flag(ctx, "EUROPE", ctx.prm.u8(kPrmGeneralFlags) & 0x08);
}

void write_message_group(TallowContext& ctx) {
  put_text(ctx, "\t%\n\t% Message section information ---\n\t%\n");
  put_filename(ctx, "USES MsgAreas", kPrmMsgareasFile);
  put_value(ctx, "LOCAL Editor", ctx.prm.str(kPrmLocalEditor));
  static constexpr FileRow kEditorHelp[] = {
      {"USES LOREhelp", kPrmLorehelpFile},
      {"USES WrEd", kPrmEditorhelpFile},
      {"USES ReplaceHelp", kPrmReplacehelpFile},
      {"USES InquireHelp", kPrmInquirehelpFile},
  };
  put_filenames(ctx, kEditorHelp);
  uint8_t general = ctx.prm.u8(kPrmGeneralFlags);
  uint8_t misc = ctx.prm.u8(kPrmMiscFlags);
  put_flag(ctx, "EDIT Disable Userlist", misc & 0x01);
  // NEVER has no bit of its own: it is the case where both 0x02 and 0x04 are clear. The two bits
  // are tested separately, so 0x06 raises ALWAYS and ASK together.
  put_flag(ctx, "KILL Private\tNEVER", (general & 0x06) == 0);
  put_flag(ctx, "KILL Private\tALWAYS", general & 0x02);
  put_flag(ctx, "KILL Private\tASK", general & 0x04);
  put_flag(ctx, "LASTREAD", misc & 0x08);
}

void write_outside_to_misc_groups(TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% Outside information ---\n\t%\n");
  put_filename(ctx, "USES Leaving", kPrmLeavingFile);
  put_filename(ctx, "USES Returning", kPrmReturningFile);
  uint8_t secure_relog = ctx.prm.u8(kPrmSecureRelog);
  ctx.out.put("\tSecure\t").decimal(secure_relog & 0x0F).put("\n\tRelog\t").decimal(secure_relog >> 4).put('\n');

  put_text(ctx, "\n\t%\n\t% Function key assignments ---\n\t%\n");
  for (int n = 1; n <= kFkeyCount; n++) {
    const uint8_t* key = ctx.prm.at(kPrmFkeys + size_t(n - 1) * kFkeySize);
    ctx.out.put("\tALT F").decimal(n, -2);
    for (int w = 0; w < 4; w++) ctx.out.put(' ').hex(le16(key + 2 * w), 4);
    ctx.out.put('\n');
  }

  put_text(ctx, "\n\t%\n\t% Logoff items ---\n\t%\n");
  put_flag(ctx, "LOGOFF MESSAGES", ctx.prm.u8(kPrmSessionFlags) & 0x04);
  put_number(ctx, "AFTER Call\tExit", ctx.prm.u8(kPrmCallExit));
  put_number(ctx, "AFTER Relog\tExit", ctx.prm.u8(kPrmRelogExit));
  put_number(ctx, "AFTER Upload\tExit", ctx.prm.u8(kPrmUploadExit));
  put_filename(ctx, "USES ByeBye", kPrmByebyeFile);

  put_text(ctx, "\n\t%\n\t% Misc. session stuff ---\n\t%\n");
  put_value(ctx, "LISTSYSOP", priv_name(ctx.prm.u8(kPrmListsysopPriv)));
  put_flag(ctx, "SHOWTIME", ctx.prm.u8(kPrmGeneralFlags) & 0x10);
  put_value(ctx, "FORMAT Time", ctx.prm.str(kPrmTimeFormat));
  put_value(ctx, "FORMAT Date", ctx.prm.str(kPrmDateFormat));
}

void write_ascii_menu_group(TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% ASCII Menus ---\n\t%\n");
  // The six custom menus are consecutive two-byte fields, so CUSTOM4Menu is found 6 bytes after
  // the first one.
  static constexpr FileRow kMenus[] = {
      {"USES MainMenu", kPrmMainmenuFile},
      {"USES ConfMenu", kPrmConfmenuFile},
      {"USES SectMenu", kPrmSectmenuFile},
      {"USES SysopMenu", kPrmSysopmenuFile},
      {"USES CUSTOM1Menu", kPrmCustommenuFile + 0},
      {"USES CUSTOM2Menu", kPrmCustommenuFile + 2},
      {"USES CUSTOM3Menu", kPrmCustommenuFile + 4},
      {"USES CUSTOM4Menu", kPrmCustommenuFile + 6},
      {"USES CUSTOM5Menu", kPrmCustommenuFile + 8},
      {"USES CUSTOM6Menu", kPrmCustommenuFile + 10},
      {"USES Barricade", kPrmBarricadeFile},
  };
  put_filenames(ctx, kMenus);
}

void write_class_limit(const TallowContext& ctx, const uint8_t* limit) {
  uint8_t priv = limit[kClClassPriv];
  const char* name = priv_name(priv);
  // "\tDEFINE <class> <what> <number>\n"
  struct Number {
    const char* what;
    size_t off;
  };
  static constexpr Number kNumbers[] = {
      {" Cume ", kClCume},
      {" Time ", kClTime},
      {" File Limit ", kClFileLimit},
      {" Logon Baud ", kClLogonBaud},
      {" File Baud ", kClFileBaud},
  };
  for (const Number& n : kNumbers) {
    uint16_t value = le16(limit + n.off);
    if (value != 0) ctx.out.put("\tDEFINE ").put(name).put(n.what).decimal(value).put('\n');
  }
  uint8_t first = limit[kClRatioFirst], second = limit[kClRatioSecond];
  if ((first != 0 && second != 0) || (ctx.opt.full_listing && priv != 0))
    ctx.out.put("\tDEFINE ").put(name).put(" Ratio ").decimal(first).put(':').decimal(second).put('\n');
  put_separator(ctx);
}

void write_limits_group(const TallowContext& ctx) {
  put_text(ctx, "\n\t%\n\t% Session limits ---\n\t%\n");
  progress(ctx, "\nUser Limits Section...\n");
  // Every record is visited, used or not; one without any limits still adds its separator.
  for (int c = 0; c < kClassLimitCount; c++)
    write_class_limit(ctx, ctx.prm.at(kPrmClassLimits + size_t(c) * kClSize));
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
