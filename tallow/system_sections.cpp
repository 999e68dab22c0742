// SYSTEM, LANGUAGE and EQUIPMENT sections.
#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/sections.h"

namespace {

// The first byte of a text as a signed number, so that bytes from 0x80 on
// count as below blank; -1 when the text is absent.
int first_byte(const char* text) { return text ? static_cast<signed char>(text[0]) : -1; }
// 0x21 is the first character after the blank. Absent text (-1), control characters and a leading
// blank all fail, and so does a byte such as 0xE9, which counts as -23.
bool printable_start(const char* text) { return first_byte(text) >= 0x21; }

// Takes ctx as const: names and paths are passed as strings, so this section leaves the record as
// it was loaded.
void write_system_section(const TallowContext& ctx) {
  put_text(ctx, "%\nSYSTEM SECTION\n");
  progress(ctx, "\nSystem Section...\n");
  put_separator(ctx);
  put_value(ctx, "NAME\t", ctx.prm.str(kPrmSystemName));
  put_value(ctx, "SYSOP\t", ctx.prm.str(kPrmSysopName));
  put_separator(ctx);
  uint8_t video = ctx.prm.u8(kPrmVideo);
  put_flag(ctx, "SNOOP", ctx.prm.u8(kPrmEquipFlags) & 0x01);
  // Only 0, 1 and 2 are known here; with another value none of the three VIDEO flags is set.
  put_flag(ctx, "VIDEO DOS", video == 0);
  put_flag(ctx, "VIDEO FOSSIL", video == 1);
  put_flag(ctx, "VIDEO IBM", video == 2);
  put_number(ctx, "MONITOR WIDTH", ctx.prm.u8(kPrmMonitorWidth));
  put_number(ctx, "MONITOR HEIGHT", ctx.prm.u8(kPrmMonitorHeight));
  put_separator(ctx);
  // This line must come before the LANGUAGE section, which may capitalise this same field when
  // LANGDIR is unset. Written later, it would show the changed path.
  put_value(ctx, "PATH System", ctx.prm.str(kPrmSystemPath));
  put_value(ctx, "PATH Misc", ctx.prm.str(kPrmMiscPath));
  put_value(ctx, "PATH Temp", ctx.prm.str(kPrmTempPath));
  put_value(ctx, "PATH Spann", ctx.prm.str(kPrmSpannPath));
  put_value(ctx, "PATH STATUS_dir", ctx.prm.str(kPrmStatusPath));
  put_value(ctx, "USES Password", ctx.prm.str(kPrmPasswordFile));
  put_value(ctx, "USES Schedule", ctx.prm.str(kPrmScheduleFile));
  put_value(ctx, "USES Common", ctx.prm.str(kPrmCommonFile));
  put_separator(ctx);
  put_number(ctx, "HIGH MESSAGE", ctx.prm.u16(kPrmHighMessage));
  put_number(ctx, "HIGH FILE", ctx.prm.u16(kPrmHighFile));
  put_flag(ctx, "LOCKS", ctx.prm.u8(kPrmSystemFlags) & 0x02);
  put_separator(ctx);
  uint8_t log = ctx.prm.u8(kPrmLogFlags);
  put_value(ctx, "LOG File\t", ctx.prm.str(kPrmLogFile));
  // The three modes are separate bits and not one number, so more than one of these lines can be
  // set at once.
  put_flag(ctx, "LOG Mode\t\tTERSE", log & 0x01);
  put_flag(ctx, "LOG Mode\t\tVERBOSE", log & 0x02);
  put_flag(ctx, "LOG Mode\t\tTRACE", log & 0x04);
  put_separator(ctx);
  uint8_t tasker = ctx.prm.u8(kPrmMultitasker);
  uint8_t misc = ctx.prm.u8(kPrmMiscFlags);
  put_number(ctx, "TASK\t", ctx.prm.u8(kPrmTask));
  // Unlike the log modes, this is a single value, so at most one of the four lines is set. With 0
  // or any number not listed, none is.
  put_flag(ctx, "MULTITASKER\tDoubleDOS", tasker == 1);
  put_flag(ctx, "MULTITASKER\tDesqView", tasker == 2);
  put_flag(ctx, "MULTITASKER\tTaskView", tasker == 3);
  put_flag(ctx, "MULTITASKER\tLAN", tasker == 128);
  put_flag(ctx, "REBOOT (external watchdog)", misc & 0x02);
  put_flag(ctx, "DOS Close Standard Files", misc & 0x10);
  put_flag(ctx, "Multiline\tChat", ctx.prm.u8(kPrmChatFlags) & 0x01);
  put_separator(ctx);
  put_text(ctx, "END SYSTEM SECTION\n%\n");
}

// One line per language field, or the English default when the first is unset.
void write_languages(TallowContext& ctx) {
  // The first field alone decides on the default; later ones are not looked at. The limit is 0x20
  // here but 0x21 in printable_start, so a first name with a leading blank does not bring up
  // ENGLISH: it passes this test and is then written as an empty comment line by the loop.
  if (first_byte(ctx.prm.str(kPrmLanguage)) < 0x20) {
    put_text(ctx, "LANGUAGE\t\tENGLISH\n");
    return;
  }
  for (int i = 0; i < kPrmLanguageFields; i++) {
    size_t field = kPrmLanguage + 2 * size_t(i);
    // An unset field still gets a comment line, so the loop writes kPrmLanguageFields lines
    // whatever is set, and each name keeps its position.
    if (printable_start(ctx.prm.str(field)))
      put_filename(ctx, "LANGUAGE", field);
    else
      put_text(ctx, "%\tLANGUAGE\n");
  }
}

// Capitalises LANGDIR (or the system path) and the language names in place.
void write_language_section(TallowContext& ctx) {
  put_text(ctx, "%\nLANGUAGE SECTION\n");
  put_separator(ctx);
  progress(ctx, "\nLanguage Section...\n");
  put_number(ctx, "Sysop", ctx.prm.u8(kPrmSysopLanguage));
  put_number(ctx, "User", ctx.prm.u8(kPrmUserLanguage));
  // The fallback's keyword starts with %, which makes that line a comment in the control text: it
  // shows the directory in use without setting LANGDIR.
  if (printable_start(ctx.prm.str(kPrmLangDir)))
    put_filename(ctx, "LANGDIR", kPrmLangDir);
  else  // no menu directory: the menus live in the system directory
    put_filename(ctx, "%LANGDIR", kPrmSystemPath);
  write_languages(ctx);
  put_value(ctx, "CHARSET", ctx.prm.str(kPrmCharsetName));
  put_flag(ctx, "NOHIGH", ctx.prm.u8(kPrmGeneralFlags) & 0x80);
  put_separator(ctx);
  put_text(ctx, "END OF LANGUAGE SECTION\n%\n");
  put_comment_line(ctx);
}

void write_equipment_section(const TallowContext& ctx) {
  put_text(ctx, "EQUIPMENT SECTION\n\t%\n");
  bool local = ctx.prm.u8(kPrmLocalMode) != 0;
  if (local) {
    put_text(ctx, "\tOUTPUT\t\tLocal  % `Keyboard' mode\n");
    put_text(ctx, "%\tOUTPUT\t\tCOM<number>\n");
  } else {
    // The port number plus one is a 16-bit value printed signed: port 65535
    // shows as COM0, port 32767 as COM-32768.
    ctx.out.put("\tOUTPUT\t\tCOM").decimal(int16_t(uint16_t(ctx.prm.u16(kPrmComPort) + 1))).put('\n');
    put_text(ctx, "%\tOUTPUT\t\tLocal  % `Keyboard' mode\n");
  }
  put_separator(ctx);
  uint8_t equip = ctx.prm.u8(kPrmEquipFlags);
  if (!local || ctx.opt.full_listing) {
    uint16_t handshake = ctx.prm.u16(kPrmHandshakeMask);
    uint16_t carrier = ctx.prm.u16(kPrmCarrierMask);
    put_flag(ctx, "BAUD Steady", ctx.prm.u8(kPrmEchoFlags) & 0x02);
    put_flag(ctx, "BAUD CanSteady", ctx.prm.u8(kPrmSessionFlags) & 0x01);
    put_number(ctx, "BAUD Maximum", ctx.prm.u16(kPrmMaxBaud));
    put_value(ctx, "INIT\t", ctx.prm.str(kPrmInitString));
    put_value(ctx, "DIAL Prefix", ctx.prm.str(kPrmDialPrefix));
    for (int i = 0; i < kPrmPredialFields; i++) {
      // Present counts, even when empty.
      const char* predial = ctx.prm.str(kPrmPredial + 2 * size_t(i));
      if (predial)
        ctx.out.put("\tDIAL Predial").decimal(i + 1).put('\t').put(predial).put('\n');
      else
        ctx.out.put("%\tDIAL Predial").decimal(i + 1).put('\n');
    }
    put_value(ctx, "DIAL Suffix", ctx.prm.str(kPrmDialSuffix));
    put_value(ctx, "BUSY\t", ctx.prm.str(kPrmBusyString));
    put_value(ctx, "AUTOANSWER\t", ctx.prm.str(kPrmAutoanswerString));
    put_mask(ctx, "MASK Carrier", int16_t(carrier ? carrier : 128));
    put_flag(ctx, "MASK Handshaking\tXON", handshake & 0x01);
    put_flag(ctx, "MASK Handshaking\tCTS", handshake & 0x02);
    put_flag(ctx, "MASK Handshaking\tDSR", handshake & 0x04);
    put_flag(ctx, "SEND Break to clear buffer", equip & 0x04);
    put_flag(ctx, "SLOW Modem", equip & 0x08);
  }
  put_flag(ctx, "MOUSE", equip & 0x02);
  put_text(ctx, "\t%\nEND EQUIPMENT SECTION\n%\n");
}

}  // namespace

// The order of the calls is the order of the sections. The result is made only after the language
// section has run, so a caller holding one knows that the names in the record are already
// capitalised.
LanguageNamesCapitalised write_system_sections(TallowContext& ctx) {
  write_system_section(ctx);
  write_language_section(ctx);
  write_equipment_section(ctx);
  return LanguageNamesCapitalised{};
}
