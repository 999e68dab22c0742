// The board's configuration as it stood before the upgrade: a version-17
// parameter file OLD.PRM in the root, whose PATH System C:\OLD\ holds the
// old per-area files SYSTEM01.DAT and SYSTEM02.DAT and the echo control file
// Areas.BBS, and whose menu directory C:\OLD\LANG\ holds an old-layout
// ENGLISH.MNU. `tallow OLD` converts it.
#include "examples/gen/board.h"
#include "formats/area_records.h"
#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"
#include "testkit/menu_builder.h"
#include "testkit/prm_builder.h"

namespace {

constexpr uint8_t kTwit = 0x10, kNormal = 0x50, kWorthy = 0x60, kSysop = 0xD0;
constexpr const char* kOldLanguageDir = "C:\\OLD\\LANG\\";

// A string field of the version-18 head run at its version-17 offset.
constexpr size_t old_head(size_t current) { return kPrm17InitString + (current - kPrmInitString); }

std::string old_parameters() {
  PrmBuilder b(17);
  b.u8(kPrmTask, 1).address(kPrmAddress, 1, 120, 45, 0);
  b.u8(kPrmVideo, 2).u16(kPrmMaxBaud, 9600).u16(kPrmComPort, 0).u16(kPrmHandshakeMask, 0x02);
  b.u8(kPrmLogonLevel, kNormal).u16(kPrmLogonTimelimit, 10).u16(kPrmMinLogonBaud, 300);
  b.u8(kPrm17ClassLimits + kClClassPriv, kNormal).u16(kPrm17ClassLimits + kClCume, 60);
  b.u16(kPrm17ClassLimits + kClTime, 45);
  b.u8(kPrm17ClassLimits + kClSize + kClClassPriv, kSysop).u16(kPrm17ClassLimits + kClSize + kClCume, 999);
  b.u16(kPrm17ClassLimits + kClSize + kClTime, 999);
  b.s8(kPrmLanguageCount, 1).u8(kPrmMonitorWidth, 80).u8(kPrmMonitorHeight, 25);

  b.str(old_head(kPrmInitString), "ATZ|").str(old_head(kPrmSystemPath), "C:\\OLD\\");
  b.str(old_head(kPrmMiscPath), "C:\\MISC\\").str(old_head(kPrmLangDir), kOldLanguageDir);
  b.str(old_head(kPrmSystemName), "The Sample Cellar").str(old_head(kPrmSysopName), "Ada Quill");
  b.str(old_head(kPrmDateFormat), "%d %b %y");
  b.str(kPrm17Language, kBoardLanguages[0]).str(kPrm17LogFile, "C:\\LOG\\WREN.LOG");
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
