// The board's configuration as it stood before the upgrade: a version-17
// parameter file OLD.PRM in the root, whose PATH System C:\OLD\ holds the
// old per-area files SYSTEM01.DAT and SYSTEM02.DAT and the echo control file
// Areas.BBS, and whose menu directory C:\OLD\LANG\ holds an old-layout
// ENGLISH.MNU. `tallow OLD` converts it.
#include "examples/gen/board.h"
#include "formats/area_records.h"
#include "formats/prm.h"
#include "tests/support/area_builder.h"
#include "tests/support/files.h"
#include "tests/support/menu_builder.h"
#include "tests/support/prm_builder.h"

namespace {

constexpr uint8_t kTwit = 0x10, kNormal = 0x50, kWorthy = 0x60, kSysop = 0xD0;
constexpr const char* kOldLanguageDir = "C:\\OLD\\LANG\\";

// A string field of the version-18 head run at its version-17 offset.
constexpr size_t old_head(size_t current) { return PRM17_INIT_STRING + (current - PRM_INIT_STRING); }

std::string old_parameters() {
  PrmBuilder b(17);
  b.u8(PRM_TASK, 1).address(PRM_ADDRESS, 1, 120, 45, 0);
  b.u8(PRM_VIDEO, 2).u16(PRM_MAX_BAUD, 9600).u16(PRM_COM_PORT, 0).u16(PRM_HANDSHAKE_MASK, 0x02);
  b.u8(PRM_LOGON_LEVEL, kNormal).u16(PRM_LOGON_TIMELIMIT, 10).u16(PRM_MIN_LOGON_BAUD, 300);
  b.u8(PRM17_CLASS_LIMITS + CL_CLASS_PRIV, kNormal).u16(PRM17_CLASS_LIMITS + CL_CUME, 60);
  b.u16(PRM17_CLASS_LIMITS + CL_TIME, 45);
  b.u8(PRM17_CLASS_LIMITS + CL_SIZE + CL_CLASS_PRIV, kSysop).u16(PRM17_CLASS_LIMITS + CL_SIZE + CL_CUME, 999);
  b.u16(PRM17_CLASS_LIMITS + CL_SIZE + CL_TIME, 999);
  b.s8(PRM_LANGUAGE_COUNT, 1).u8(PRM_MONITOR_WIDTH, 80).u8(PRM_MONITOR_HEIGHT, 25);

  b.str(old_head(PRM_INIT_STRING), "ATZ|").str(old_head(PRM_SYSTEM_PATH), "C:\\OLD\\");
  b.str(old_head(PRM_MISC_PATH), "C:\\MISC\\").str(old_head(PRM_LANG_DIR), kOldLanguageDir);
  b.str(old_head(PRM_SYSTEM_NAME), "The Sample Cellar").str(old_head(PRM_SYSOP_NAME), "Ada Quill");
  b.str(old_head(PRM_DATE_FORMAT), "%d %b %y");
  b.str(PRM17_LANGUAGE, kBoardLanguages[0]).str(PRM17_LOG_FILE, "C:\\LOG\\WREN.LOG");
  return b.bytes();
}

// Area 1: files and local messages; area 2: echomail only.
std::string old_area_general() {
  OareaBuilder a;
  a.set16(kOareaMenu, 5);
  a.text(kOareaFileTitle, kOareaFileTitleSize, "Files of the old board");
  a.text(kOareaDownloadPath, kOareaDownloadPathSize, "C:\\FILES\\UPLOADS\\");
  a.text(kOareaUploadPath, kOareaUploadPathSize, "C:\\FILES\\UPLOADS\\");
  a.set8(kOareaFileAccessPriv, kNormal).set8(kOareaFileDownloadPriv, kNormal).set8(kOareaFileUploadPriv, kNormal);
  a.text(kOareaMsgTitle, kOareaMsgTitleSize, "General talk");
  a.text(kOareaMsgPath, kOareaMsgPathSize, "C:\\MSGS\\GENERAL\\");
  a.set8(kOareaMsgAccessPriv, kNormal).set8(kOareaMsgEditPriv, kNormal);
  return a.bytes();
}

std::string old_area_sysops() {
  OareaBuilder a;
  a.set16(kOareaMenu, 5);
  a.set8(kOareaAttributes, kMareaEchomail).text(kOareaEchoTag, kOareaEchoTagSize, "SYSOPS");
  a.text(kOareaMsgTitle, kOareaMsgTitleSize, "Sysops only");
  a.text(kOareaMsgPath, kOareaMsgPathSize, "C:\\MSGS\\SYSOPS\\");
  a.set8(kOareaMsgAccessPriv, kWorthy).set8(kOareaMsgEditPriv, kSysop);
  return a.bytes();
}

// The old board's menus: main, config, message and file menus with a few
// items each, in the old layout (menus 0, 1, 3 and 4).
std::string old_menus() {
  auto item = [](uint16_t command, uint8_t priv, const char* prompt, const char* argument = nullptr) {
    MenuItemSpec i;
    i.command = command;
    i.priv = priv;
    i.prompt = prompt;
    if (argument) i.argument = argument;
    return i;
  };
  std::vector<MenuSpec> menus(9);
  menus[0].items = {item(0x10F4, kNormal, "Messages"), item(0x10F5, kNormal, "Files"),
                    item(0x10F2, kNormal, "Config"), item(0x1003, kNormal, "Bulletins", "C:\\MISC\\BULLETIN"),
                    item(0x1007, kNormal, "Door games", "\x03" "C:\\DOORS\\TRIVIA.BAT"),
                    item(0x10F3, kSysop, "#Sysop"), item(0x1001, kTwit, "Goodbye")};
  menus[1].items = {item(0x2002, kNormal, "Help level"), item(0x2004, kNormal, "Width"),
                    item(0x200C, kNormal, "City"), item(0x10F1, kTwit, "Quit")};
  menus[3].items = {item(0x3005, kNormal, "Next"), item(0x3007, kNormal, "Enter message"),
                    item(0x1008, kNormal, "Area change"), item(0x10F1, kTwit, "Main")};
  menus[4].items = {item(0x5001, kNormal, "Locate"), item(0x5004, kNormal, "Download"),
                    item(0x5005, kWorthy, "Upload"), item(0x10F1, kTwit, "Main")};
  return build_old_menu_file(menus);
}

}  // namespace

bool board_add_old_parameters(const std::string& dir) {
  write_file(dir + "/OLD.PRM", old_parameters());
  write_file(dir + "/OLD/" + oarea_file_name(1), old_area_general());
  write_file(dir + "/OLD/" + oarea_file_name(2), old_area_sysops());
  write_file(dir + "/OLD/Areas.BBS", "C:\\MSGS\\SYSOPS\\ SYSOPS 120/45 280/7\r\n");
  write_file(dir + "/OLD/LANG/ENGLISH.MNU", old_menus());
  return true;
}
