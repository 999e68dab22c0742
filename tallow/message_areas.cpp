// MESSAGE AREAS: the message area definitions, from SysMsg.Dat (version 18)
// or the old per-area SYSTEMxx.DAT files with the echo control file
// (version 17).
#include <cstdio>

#include "formats/area_records.h"
#include "formats/le.h"
#include "platform/dos_file.h"
#include "tallow/area_names.h"
#include "tallow/area_text.h"
#include "tallow/areas.h"
#include "tallow/charset.h"
#include "tallow/ctl_writer.h"
#include "tallow/echo_control.h"
#include "tallow/tallow.h"

namespace {

// The matrix area's own key in NAME.MDX; it names no further area.
constexpr const char* kMatrixKey = "$MATRIX$";

// READ-ONLY / PRIVATE / PUBLIC, and ANONYMOUS OKAY.
void put_message_kind(uint8_t attributes) {
  const uint8_t both = kMareaPrivateOnly | kMareaPublicOnly;
  if ((attributes & both) == both)
    put_text("\tREAD-ONLY\n");
  else if (attributes & kMareaPrivateOnly)
    put_text("\tPRIVATE MESSAGES ONLY\n");
  else if (attributes & kMareaPublicOnly)
    put_text("\tPUBLIC MESSAGES ONLY\n");
  if (attributes & kMareaAnonymous) put_text("\tANONYMOUS OKAY\n");
}

// ECHOMAIL, else MATRIX, else LOCAL.
void put_area_kind(uint8_t attributes, const std::string& echo_tag) {
  if (attributes & kMareaEchomail)
    put_format("\tECHOMAIL\t%s\n", echo_tag.c_str());
  else if (attributes & kMareaMatrix)
    put_text("\tMATRIX\n");
  else
    put_text("\tLOCAL\n");
}

// The commented-out board address an echomail area without its own takes.
void put_board_address_comment() {
  put_format("%%\tADDRESS\t%d:%d/%d.%d\n", prm.s16(PRM_ADDRESS + NA_ZONE), prm.s16(PRM_ADDRESS + NA_NET),
             prm.s16(PRM_ADDRESS + NA_NODE), prm.s16(PRM_ADDRESS + NA_POINT));
}

void put_marea(const MareaRecord& rec, const AreaNames& names) {
  const uint8_t* f = rec.fixed;
  const std::string* t = rec.texts;
  const uint8_t attributes = le8(f + kMareaAttributes);
  const std::string name = marea_name(rec);

  put_format("%%\nAREA\t%04d\t%s\n%%\n", les16(f + kMareaNumber), name.c_str());
  put_area_names(names, le32(f + kMareaRecordId), name, kMatrixKey);
  put_number("MENU", le16(f + kMareaMenu));
  put_keys("SECTION", le32(f + kMareaSection));
  put_message_kind(attributes);
  put_flag("ALIAS", attributes & kMareaAlias);
  put_flag("ROUTE", attributes & kMareaRoute);
  put_area_kind(attributes, marea_echo_tag(rec));
  put_value("ACCESS PRIV", priv_name(le8(f + kMareaAccessPriv)));
  put_value("EDIT PRIV", priv_name(le8(f + kMareaEditPriv)));
  put_keys("ACCESS LOCK", le32(f + kMareaAccessLock));
  put_keys("EDIT LOCK", le32(f + kMareaEditLock));
  put_value("PEEK PRIV", priv_name(le8(f + kMareaPeekPriv)));
  put_keys("PEEK LOCK", le32(f + kMareaPeekLock));
  put_value("Upload PRIV", priv_name(le8(f + kMareaUploadPriv)));
  put_keys("Upload LOCK", le32(f + kMareaUploadLock));
  put_stored_text("PATH", t[kMtPath]);
  put_stored_text("TITLE", t[kMtTitle]);
  uint8_t max_lines = le8(f + kMareaMaxLines);
  put_number("MAXLINES", max_lines ? max_lines : 60);
  put_stored_text("BARRICADE", t[kMtBarricade]);
  const uint8_t* a = f + kMareaAddress;
  if (les16(a + NA_NET) != 0)
    put_format("\tADDRESS\t%d:%d/%d.%d\n", les16(a + NA_ZONE), les16(a + NA_NET), les16(a + NA_NODE),
               les16(a + NA_POINT));
  else if (full_listing && (attributes & kMareaEchomail))
    put_board_address_comment();
  put_stored_text("ORIGIN", t[kMtOrigin]);
  put_stored_text("DOMAIN", t[kMtDomain]);
  put_stored_text("PICTURE", t[kMtPicture]);
  put_stored_text("HELP", t[kMtHelp]);
  uint8_t charset = le8(f + kMareaCharset);
  if (charset != 0)
    put_charset(charset);
  else if (full_listing)
    put_text("%\tCHARSET\t<ISO set>\n");
  put_flag("PASSTHROUGH", attributes & kMareaPassthrough);
  // The spare text is never shown; a scan list outside an echomail area is
  // consumed by the reader but not shown.
  if ((attributes & kMareaEchomail) && le8(f + kMareaScanCount) != 0) put_scan_list(rec.scan);
  if (full_listing || marea_text_length(f, kMtApplication) != 0) {
    put_separator();
    put_stored_text("APPLICATION", t[kMtApplication]);
    put_separator();
  }
  put_flag("EXTERN RENUM", le8(f + kMareaExternFlags) & kMareaExternRenum);
  put_flag("EXTERN MAILCHECK", le8(f + kMareaExternFlags) & kMareaExternMailcheck);
  put_text("%\nEND AREA\n%\n");
}

void write_current_message_areas(const std::string& system_path) {
  DosFile file(dos_fopen(system_path + "SysMsg.Dat", "rb"));
  if (!file) {
    std::fputs("\nNo SYSMSG.DAT file!!\n", stderr);
    return;
  }
  AreaNames names;
  names.load(name_index, system_path + "NAME.MDX");
  MareaRecord rec;
  while (read_marea(file.get(), &rec) == 1 && !std::ferror(file.get())) put_marea(rec, names);
  if (std::ferror(file.get())) area_file_unreadable("SYSMSG.DAT");
  put_text("%\nEND MESSAGE SECTION\n%\n");
}

void put_oarea_messages(int n, const OareaRecord& rec, EchoControl* echo) {
  auto text = [&rec](size_t offset, size_t size) { return oarea_text(rec, offset, size); };
  const uint8_t* b = rec.bytes;
  const uint8_t attributes = le8(b + kOareaAttributes);
  const std::string echo_tag = text(kOareaEchoTag, kOareaEchoTagSize);

  put_format("%%\nAREA\t%04d\n%%\n", n);
  put_number("MENU", le16(b + kOareaMenu));
  if (full_listing) put_keys("SECTION", 0);
  put_message_kind(attributes);
  // The old record knows no alias or route areas.
  put_flag("ALIAS", 0);
  put_flag("ROUTE", 0);
  put_area_kind(attributes, echo_tag);
  put_value("ACCESS PRIV", priv_name(le8(b + kOareaMsgAccessPriv)));
  put_value("EDIT PRIV", priv_name(le8(b + kOareaMsgEditPriv)));
  put_keys("ACCESS LOCK", le32(b + kOareaMsgAccessLock));
  put_keys("EDIT LOCK", le32(b + kOareaMsgEditLock));
  put_value("PEEK PRIV", priv_name(0xD0));
  if (full_listing) put_keys("PEEK LOCK", 0);
  put_value("Upload PRIV", priv_name(le8(b + kOareaMsgEditPriv)));
  put_keys("Upload LOCK", le32(b + kOareaMsgEditLock));
  put_value("PATH", text(kOareaMsgPath, kOareaMsgPathSize).c_str());
  put_value("TITLE", text(kOareaMsgTitle, kOareaMsgTitleSize).c_str());
  put_number("MAXLINES", 60);
  put_value("BARRICADE", text(kOareaBarricade, kOareaBarricadeSize).c_str());
  if (full_listing && (attributes & kMareaEchomail)) {
    put_board_address_comment();
    put_text("%\tORIGIN\n%\tDOMAIN\n");
  }
  if (full_listing) put_text("%\tPICTURE\n%\tHELP\t<filename>\n%\tCHARSET\t<ISO set>\n");
  if ((attributes & kMareaEchomail) && put_echo_scan(echo, n, echo_tag) != 1) area_file_unreadable(echo->name);
  put_text("%\nEND AREA\n%\n");
}

void write_old_message_areas(const std::string& system_path) {
  EchoControl echo;
  if (open_echo_control(or_empty(prm.str(PRM_NETINFO_PATH)), system_path, &echo) != 1) return;
  OareaRecord rec;
  for (int n = 0; n < kOareaCount; ++n) {
    if (!read_old_area(system_path, n, &rec)) continue;
    if (rec.bytes[kOareaMsgPath] == 0) continue;  // no message area of this number
    put_oarea_messages(n, rec, &echo);
  }
  close_echo_control(&echo);
  put_text("%\nEND MESSAGE SECTION\n%\n");
}

}  // namespace

void write_message_areas() {
  heap_checkpoint(458);
  put_text("%\nMESSAGE AREAS\n%\n");
  const std::string system_path = or_empty(prm.str(PRM_SYSTEM_PATH));
  if (prm_version() == PRM_VERSION_17)
    write_old_message_areas(system_path);
  else
    write_current_message_areas(system_path);
}
