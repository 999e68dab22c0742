// The board's configuration as it stood before the upgrade: a version-17
// parameter file OLD.PRM in the root, whose PATH System C:\OLD\ holds the
// old per-area files SYSTEM01.DAT and SYSTEM02.DAT and the echo control file
// Areas.BBS. `tallow OLD` converts it.
#include "examples/gen/board.h"
#include "formats/area_records.h"
#include "formats/prm.h"
#include "tests/support/area_builder.h"
#include "tests/support/files.h"
#include "tests/support/prm_builder.h"

namespace {

constexpr uint8_t kNormal = 0x50, kWorthy = 0x60, kSysop = 0xD0;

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
  b.str(old_head(PRM_MISC_PATH), "C:\\MISC\\").str(old_head(PRM_LANG_DIR), kBoardLanguageDir);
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

}  // namespace

bool board_add_old_parameters(const std::string& dir) {
  write_file(dir + "/OLD.PRM", old_parameters());
  write_file(dir + "/OLD/" + oarea_file_name(1), old_area_general());
  write_file(dir + "/OLD/" + oarea_file_name(2), old_area_sysops());
  write_file(dir + "/OLD/Areas.BBS", "C:\\MSGS\\SYSOPS\\ SYSOPS 120/45 280/7\r\n");
  return true;
}
