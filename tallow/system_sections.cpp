// SYSTEM, LANGUAGE and EQUIPMENT sections.
#include <cstdio>

#include "tallow/ctl_writer.h"
#include "tallow/sections.h"
#include "tallow/tallow.h"

namespace {

// The first byte of a text as a signed number, so that bytes from 0x80 on
// count as below blank; -1 when the text is absent.
int first_byte(const char* text) { return text ? static_cast<signed char>(text[0]) : -1; }
bool printable_start(const char* text) { return first_byte(text) >= 0x21; }

void write_system_section() {
  put_text("%\nSYSTEM SECTION\n");
  progress("\nSystem Section...\n");
  put_separator();
  put_value("NAME\t", prm.str(PRM_SYSTEM_NAME));
  put_value("SYSOP\t", prm.str(PRM_SYSOP_NAME));
  put_separator();
  uint8_t video = prm.u8(PRM_VIDEO);
  put_flag("SNOOP", prm.u8(PRM_EQUIP_FLAGS) & 0x01);
  put_flag("VIDEO DOS", video == 0);
  put_flag("VIDEO FOSSIL", video == 1);
  put_flag("VIDEO IBM", video == 2);
  put_number("MONITOR WIDTH", prm.u8(PRM_MONITOR_WIDTH));
  put_number("MONITOR HEIGHT", prm.u8(PRM_MONITOR_HEIGHT));
  put_separator();
  put_value("PATH System", prm.str(PRM_SYSTEM_PATH));
  put_value("PATH Misc", prm.str(PRM_MISC_PATH));
  put_value("PATH Temp", prm.str(PRM_TEMP_PATH));
  put_value("PATH Spann", prm.str(PRM_SPANN_PATH));
  put_value("PATH STATUS_dir", prm.str(PRM_STATUS_PATH));
  put_value("USES Password", prm.str(PRM_PASSWORD_FILE));
  put_value("USES Schedule", prm.str(PRM_SCHEDULE_FILE));
  put_value("USES Common", prm.str(PRM_COMMON_FILE));
  put_separator();
  put_number("HIGH MESSAGE", prm.u16(PRM_HIGH_MESSAGE));
  put_number("HIGH FILE", prm.u16(PRM_HIGH_FILE));
  put_flag("LOCKS", prm.u8(PRM_SYSTEM_FLAGS) & 0x02);
  put_separator();
  uint8_t log = prm.u8(PRM_LOG_FLAGS);
  put_value("LOG File\t", prm.str(PRM_LOG_FILE));
  put_flag("LOG Mode\t\tTERSE", log & 0x01);
  put_flag("LOG Mode\t\tVERBOSE", log & 0x02);
  put_flag("LOG Mode\t\tTRACE", log & 0x04);
  put_separator();
  uint8_t tasker = prm.u8(PRM_MULTITASKER);
  uint8_t misc = prm.u8(PRM_MISC_FLAGS);
  put_number("TASK\t", prm.u8(PRM_TASK));
  put_flag("MULTITASKER\tDoubleDOS", tasker == 1);
  put_flag("MULTITASKER\tDesqView", tasker == 2);
  put_flag("MULTITASKER\tTaskView", tasker == 3);
  put_flag("MULTITASKER\tLAN", tasker == 128);
  put_flag("REBOOT (external watchdog)", misc & 0x02);
  put_flag("DOS Close Standard Files", misc & 0x10);
  put_flag("Multiline\tChat", prm.u8(PRM_CHAT_FLAGS) & 0x01);
  put_separator();
  put_text("END SYSTEM SECTION\n%\n");
}

// One line per language field, or the English default when the first is unset.
void write_languages() {
  if (first_byte(prm.str(PRM_LANGUAGE)) < 0x20) {
    put_text("LANGUAGE\t\tENGLISH\n");
    return;
  }
  for (int i = 0; i < PRM_LANGUAGE_FIELDS; i++) {
    char* name = prm.str(PRM_LANGUAGE + 2 * size_t(i));
    if (printable_start(name))
      put_filename("LANGUAGE", name);
    else
      put_text("%\tLANGUAGE\n");
  }
}

void write_language_section() {
  put_text("%\nLANGUAGE SECTION\n");
  put_separator();
  progress("\nLanguage Section...\n");
  put_number("Sysop", prm.u8(PRM_SYSOP_LANGUAGE));
  put_number("User", prm.u8(PRM_USER_LANGUAGE));
  char* lang_dir = prm.str(PRM_LANG_DIR);
  if (printable_start(lang_dir))
    put_filename("LANGDIR", lang_dir);
  else  // no menu directory: the menus live in the system directory
    put_filename("%LANGDIR", prm.str(PRM_SYSTEM_PATH));
  write_languages();
  put_value("CHARSET", prm.str(PRM_CHARSET_NAME));
  put_flag("NOHIGH", prm.u8(PRM_GENERAL_FLAGS) & 0x80);
  put_separator();
  put_text("END OF LANGUAGE SECTION\n%\n");
  put_comment_line();
}

}  // namespace

namespace {

void write_equipment_section() {
  put_text("EQUIPMENT SECTION\n\t%\n");
  bool local = prm.u8(PRM_LOCAL_MODE) != 0;
  if (local) {
    put_text("\tOUTPUT\t\tLocal  % `Keyboard' mode\n");
    put_text("%\tOUTPUT\t\tCOM<number>\n");
  } else {
    // The port number plus one is a 16-bit value printed signed: port 65535
    // shows as COM0, port 32767 as COM-32768.
    std::printf("\tOUTPUT\t\tCOM%d\n", int(int16_t(uint16_t(prm.u16(PRM_COM_PORT) + 1))));
    put_text("%\tOUTPUT\t\tLocal  % `Keyboard' mode\n");
  }
  put_separator();
  uint8_t equip = prm.u8(PRM_EQUIP_FLAGS);
  if (!local || full_listing) {
    uint16_t handshake = prm.u16(PRM_HANDSHAKE_MASK);
    uint16_t carrier = prm.u16(PRM_CARRIER_MASK);
    put_flag("BAUD Steady", prm.u8(PRM_ECHO_FLAGS) & 0x02);
    put_flag("BAUD CanSteady", prm.u8(PRM_SESSION_FLAGS) & 0x01);
    put_number("BAUD Maximum", prm.u16(PRM_MAX_BAUD));
    put_value("INIT\t", prm.str(PRM_INIT_STRING));
    put_value("DIAL Prefix", prm.str(PRM_DIAL_PREFIX));
    for (int i = 0; i < PRM_PREDIAL_FIELDS; i++) {
      // Present counts, even when empty.
      const char* predial = prm.str(PRM_PREDIAL + 2 * size_t(i));
      if (predial)
        std::printf("\tDIAL Predial%d\t%s\n", i + 1, predial);
      else
        std::printf("%%\tDIAL Predial%d\n", i + 1);
    }
    put_value("DIAL Suffix", prm.str(PRM_DIAL_SUFFIX));
    put_value("BUSY\t", prm.str(PRM_BUSY_STRING));
    put_value("AUTOANSWER\t", prm.str(PRM_AUTOANSWER_STRING));
    put_mask("MASK Carrier", int16_t(carrier ? carrier : 128));
    put_flag("MASK Handshaking\tXON", handshake & 0x01);
    put_flag("MASK Handshaking\tCTS", handshake & 0x02);
    put_flag("MASK Handshaking\tDSR", handshake & 0x04);
    put_flag("SEND Break to clear buffer", equip & 0x04);
    put_flag("SLOW Modem", equip & 0x08);
  }
  put_flag("MOUSE", equip & 0x02);
  put_text("\t%\nEND EQUIPMENT SECTION\n%\n");
}

}  // namespace

void write_system_sections() {
  write_system_section();
  write_language_section();
  write_equipment_section();
}
