// FILE AREAS: the file area definitions, from SysFile.Dat (version 18) or
// the old per-area SYSTEMxx.DAT files (version 17).
#include <cstdio>

#include "formats/area_records.h"
#include "formats/le.h"
#include "platform/dos_file.h"
#include "tallow/area_names.h"
#include "tallow/area_text.h"
#include "tallow/areas.h"
#include "tallow/ctl_writer.h"
#include "tallow/tallow.h"

namespace {

// A private upload area block (by privilege or by keys): shown when its
// path is set or under -V; its AREA line only when it names another area
// or under -V. `access` writes the line that says who may upload.
template <class Access>
void put_private_upload(const FareaRecord& rec, FareaText path, const char* comment, size_t area_at,
                        Access access) {
  if (!full_listing && farea_text_length(rec.fixed, path) == 0) return;
  const char* keyword = path == kFtPuploadPath ? "PUPLOAD" : "KUPLOAD";
  put_separator();
  put_text(comment);
  access();
  put_stored_text((std::string(keyword) + " PATH").c_str(), rec.texts[path]);
  uint16_t area = le16(rec.fixed + area_at);
  if (full_listing || area != le16(rec.fixed + kFareaNumber))
    put_format("\t%s AREA\t%d\n", keyword, int16_t(area));
  put_separator();
}

void put_farea(const FareaRecord& rec, const AreaNames& names) {
  const uint8_t* f = rec.fixed;
  const std::string* t = rec.texts;
  const uint16_t number = le16(f + kFareaNumber);
  const std::string name = farea_name(rec);

  // Numbers are 16-bit and print signed.
  put_format("%%\nAREA\t%04d\t%s\n%%\n", int16_t(number), name.c_str());
  put_number("MENU", le16(f + kFareaMenu));
  put_keys("SECTION", le32(f + kFareaSection));
  put_area_names(names, le32(f + kFareaRecordId), name, nullptr);
  put_stored_text("TITLE", t[kFtTitle]);
  put_stored_text("PREFILES", t[kFtPrefiles]);
  put_separator();
  put_value("ACCESS PRIV", priv_name(le8(f + kFareaAccessPriv)));
  put_keys("ACCESS LOCK", le32(f + kFareaAccessLock));
  put_separator();
  put_value("DOWNLOAD PRIV", priv_name(le8(f + kFareaDownloadPriv)));
  put_keys("DOWNLOAD LOCK", le32(f + kFareaDownloadLock));
  put_stored_text("DOWNLOAD PATH", t[kFtDownloadPath]);
  put_separator();
  put_stored_text("BARRICADE", t[kFtBarricade]);
  put_stored_text("RULES", t[kFtRules]);
  put_stored_text("PICTURE", t[kFtPicture]);
  put_stored_text("HELP", t[kFtHelp]);
  put_value("RATIO PRIV", priv_name(le8(f + kFareaRatioPriv)));
  put_separator();
  put_text("%\tDefault Upload Area\n");
  put_value("UPLOAD PRIV", priv_name(le8(f + kFareaUploadPriv)));
  put_keys("UPLOAD LOCK", le32(f + kFareaUploadLock));
  put_stored_text("UPLOAD PATH", t[kFtUploadPath]);
  put_format("\tUPLOAD AREA\t%d\n", int16_t(le16(f + kFareaUploadArea)));
  put_value("NEW PRIV", priv_name(le8(f + kFareaNewPriv)));
  put_flag("DUPES", le8(f + kFareaFileFlags) & kFareaDupes);
  put_flag("FREE", le8(f + kFareaFileFlags) & kFareaFree);
  put_separator();

  put_private_upload(rec, kFtPuploadPath, "%\tPRIVATE Upload area by Privilege\n", kFareaPuploadArea, [f] {
    put_value("PUPLOAD PRIV", priv_name(le8(f + kFareaPuploadPriv)));
  });
  put_private_upload(rec, kFtKuploadPath, "%\tPRIVATE Upload area by Keys\n", kFareaKuploadArea,
                     [f] { put_keys("KUPLOAD LOCK", le32(f + kFareaKuploadLock)); });
  // The spare text is never shown.
  if (full_listing || farea_text_length(f, kFtApplication) != 0) {
    put_separator();
    put_stored_text("APPLICATION", t[kFtApplication]);
    put_separator();
  }
  put_text("%\nEND AREA\n%\n");
}

void write_current_file_areas(const std::string& system_path) {
  DosFile file(dos_fopen(system_path + "SysFile.Dat", "rb"));
  if (!file) {
    std::fputs("\nCan't open SYSFILE.DAT file!!\n", stderr);
    return;
  }
  AreaNames names;
  names.load(name_index, system_path + "NAME.FDX");
  put_text("%\nFILE AREAS\n%\n");
  FareaRecord rec;
  while (read_farea(file.get(), &rec) == 1 && !std::ferror(file.get())) put_farea(rec, names);
  if (std::ferror(file.get())) area_file_unreadable("SYSFILE.DAT");
  put_text("%\nEND FILE SECTION\n%\n");
}

void put_oarea_files(int n, const OareaRecord& rec) {
  auto text = [&rec](size_t offset, size_t size) { return oarea_text(rec, offset, size); };
  const uint8_t* b = rec.bytes;
  put_format("%%\nAREA\t%04d\n%%\n", n);
  put_number("MENU", le16(b + kOareaMenu));
  if (full_listing) put_keys("SECTION", 0);
  put_value("ACCESS PRIV", priv_name(le8(b + kOareaFileAccessPriv)));
  put_value("DOWNLOAD PRIV", priv_name(le8(b + kOareaFileDownloadPriv)));
  put_value("UPLOAD PRIV", priv_name(le8(b + kOareaFileUploadPriv)));
  put_keys("ACCESS LOCK", le32(b + kOareaFileAccessLock));
  put_keys("DOWNLOAD LOCK", le32(b + kOareaFileDownloadLock));
  put_keys("UPLOAD LOCK", le32(b + kOareaFileUploadLock));
  put_value("TITLE", text(kOareaFileTitle, kOareaFileTitleSize).c_str());
  if (full_listing) put_text("%\tPREFILES\t<filename>\n");
  put_value("DOWNLOAD PATH", text(kOareaDownloadPath, kOareaDownloadPathSize).c_str());
  put_value("BARRICADE", text(kOareaBarricade, kOareaBarricadeSize).c_str());
  if (full_listing) {
    put_text("%\tLIST\t<filename>\n%\tPICTURE\t<filename>\n%\tHELP\t<filename>\n");
    // The old record has no ratio privilege and no file flags.
    put_value("RATIO PRIV", "");
    put_flag("DUPES", 0);
    put_flag("FREE", 0);
  }
  put_value("UPLOAD PATH", text(kOareaUploadPath, kOareaUploadPathSize).c_str());
  if (full_listing) {
    put_value("NEW PRIV", "");  // nor a new-file privilege
    put_separator();
    put_text("%\tPUPLOAD KEY\n%\tPUPLOAD PATH\n%\tPUPLOAD AREA\n");
    put_separator();
    put_text("%\tKUPLOAD LOCK\n%\tKUPLOAD PATH\n%\tKUPLOAD AREA\n");
    put_separator();
  }
  put_text("%\nEND AREA\n%\n");
}

void write_old_file_areas(const std::string& system_path) {
  put_text("%\nFILE AREAS\n%\n");
  OareaRecord rec;
  for (int n = 0; n < kOareaCount; ++n) {
    if (!read_old_area(system_path, n, &rec)) continue;
    if (rec.bytes[kOareaDownloadPath] == 0) continue;  // no file area of this number
    put_oarea_files(n, rec);
  }
  put_text("%\nEND FILE SECTION\n%\n");
}

}  // namespace

void write_file_areas() {
  const std::string system_path = or_empty(prm.str(PRM_SYSTEM_PATH));
  if (prm_version() == PRM_VERSION_17)
    write_old_file_areas(system_path);
  else
    write_current_file_areas(system_path);
}
