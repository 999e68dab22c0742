// FILE AREAS: the file area definitions, from SysFile.Dat (version 18) or
// the old per-area SYSTEMxx.DAT files (version 17).
#include <cstdio>

#include "formats/area_records.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "tallow/area_names.h"
#include "tallow/area_text.h"
#include "tallow/areas.h"
#include "tallow/board_file.h"
#include "tallow/context.h"
#include "tallow/ctl_writer.h"

namespace {

// A private upload area block (by privilege or by keys): shown when its
// path is set or under -V; its AREA line only when it names another area
// or under -V. `access` writes the line that says who may upload.
template <class Access>
void put_private_upload(const TallowContext& ctx, const FareaRecord& rec, FareaText path, const char* comment,
                        size_t area_at, Access access) {
  // The length is taken from the fixed part of the record, so an unset block is left out whole,
  // with its separators and its access line.
  if (!ctx.opt.full_listing && farea_text_length(rec.fixed, path) == 0) return;
  // The path index alone picks the keyword: any index other than kFtPuploadPath is written as
  // KUPLOAD.
  const char* keyword = path == kFtPuploadPath ? "PUPLOAD" : "KUPLOAD";
  put_separator(ctx);
  put_text(ctx, comment);
  access();
  put_stored_text(ctx, (std::string(keyword) + " PATH").c_str(), rec.texts[path]);
  // Both area numbers are compared as unsigned 16-bit values, and the cast matters only for
  // printing: 0xFFFF is shown as -1, the same form as the number in the AREA heading.
  uint16_t area = le16(rec.fixed + area_at);
  if (ctx.opt.full_listing || area != le16(rec.fixed + kFareaNumber))
    ctx.out.put('\t').put(keyword).put(" AREA\t").decimal(int16_t(area)).put('\n');
  put_separator(ctx);
}

// Writes one area from its AREA heading to END AREA. Numbers, privileges and keys are read at
// fixed offsets in the record's little-endian bytes, the texts from its separate text array. The
// order of the calls is the order of the lines in the control text.
void put_farea(const TallowContext& ctx, const FareaRecord& rec, const AreaNames& names) {
  const uint8_t* f = rec.fixed;
  const std::string* t = rec.texts;
  const uint16_t number = le16(f + kFareaNumber);
  const std::string name = farea_name(rec);

  // Numbers are 16-bit and print signed.
  ctx.out.put("%\nAREA\t").decimal(int16_t(number), 4, true).put('\t').put(name.c_str()).put("\n%\n");
  put_number(ctx, "MENU", le16(f + kFareaMenu));
  put_keys(ctx, "SECTION", le32(f + kFareaSection));
  put_area_names(ctx, names, le32(f + kFareaRecordId), name, nullptr);
  put_stored_text(ctx, "TITLE", t[kFtTitle]);
  put_stored_text(ctx, "PREFILES", t[kFtPrefiles]);
  put_separator(ctx);
  // priv_name gives a name for every level, so the privilege lines here are written even for level
  // 0, which shows as "Twit". Only the lock lines can drop out.
  put_value(ctx, "ACCESS PRIV", priv_name(le8(f + kFareaAccessPriv)));
  put_keys(ctx, "ACCESS LOCK", le32(f + kFareaAccessLock));
  put_separator(ctx);
  put_value(ctx, "DOWNLOAD PRIV", priv_name(le8(f + kFareaDownloadPriv)));
  put_keys(ctx, "DOWNLOAD LOCK", le32(f + kFareaDownloadLock));
  put_stored_text(ctx, "DOWNLOAD PATH", t[kFtDownloadPath]);
  put_separator(ctx);
  put_stored_text(ctx, "BARRICADE", t[kFtBarricade]);
  put_stored_text(ctx, "RULES", t[kFtRules]);
  put_stored_text(ctx, "PICTURE", t[kFtPicture]);
  put_stored_text(ctx, "HELP", t[kFtHelp]);
  put_value(ctx, "RATIO PRIV", priv_name(le8(f + kFareaRatioPriv)));
  put_separator(ctx);
  put_text(ctx, "%\tDefault Upload Area\n");
  put_value(ctx, "UPLOAD PRIV", priv_name(le8(f + kFareaUploadPriv)));
  put_keys(ctx, "UPLOAD LOCK", le32(f + kFareaUploadLock));
  put_stored_text(ctx, "UPLOAD PATH", t[kFtUploadPath]);
  // Written directly because put_number would drop an area of 0 and print a negative one as
  // unsigned.
  ctx.out.put("\tUPLOAD AREA\t").decimal(les16(f + kFareaUploadArea)).put('\n');
  put_value(ctx, "NEW PRIV", priv_name(le8(f + kFareaNewPriv)));
  // The mask leaves either 0 or the flag's own bit, and put_flag only asks whether the result is
  // zero.
  put_flag(ctx, "DUPES", le8(f + kFareaFileFlags) & kFareaDupes);
  put_flag(ctx, "FREE", le8(f + kFareaFileFlags) & kFareaFree);
  put_separator(ctx);

  put_private_upload(ctx, rec, kFtPuploadPath, "%\tPRIVATE Upload area by Privilege\n", kFareaPuploadArea,
                     [&ctx, f] { put_value(ctx, "PUPLOAD PRIV", priv_name(le8(f + kFareaPuploadPriv))); });
  // The same block with a key set in place of a privilege. With no keys set, put_keys writes no
  // KUPLOAD LOCK line unless the full listing is on, though the path line can still follow.
  put_private_upload(ctx, rec, kFtKuploadPath, "%\tPRIVATE Upload area by Keys\n", kFareaKuploadArea,
                     [&ctx, f] { put_keys(ctx, "KUPLOAD LOCK", le32(f + kFareaKuploadLock)); });
  // The spare text is never shown.
  if (ctx.opt.full_listing || farea_text_length(f, kFtApplication) != 0) {
    // An area without an application text gets neither the line nor its two separators, unless the
    // full listing is on.
    put_separator(ctx);
    put_stored_text(ctx, "APPLICATION", t[kFtApplication]);
    put_separator(ctx);
  }
  put_text(ctx, "%\nEND AREA\n%\n");
}

// Returns 1 also when SysFile.Dat does not open: the failure is reported and the section, heading
// included, is left out. A read error later on takes its result from area_file_unreadable.
int write_current_file_areas(const TallowContext& ctx, const std::string& system_path) {
  FileFailure failure;
  std::vector<char> buffer;  // outlives the stream
  DosFile file(open_board_read(system_path + "SysFile.Dat", &failure));
  if (!file) {
    std::fputs("\nCan't open SYSFILE.DAT file!!\n", stderr);
    report_failure(ctx, failure);
    return 1;
  }
  read_in_pieces(file.get(), &buffer);
  // Loaded once ahead of the loop and shared by every record, so put_farea does not have to load
  // the names for each area.
  AreaNames names;
  load_area_names(ctx, &names);
  put_text(ctx, "%\nFILE AREAS\n%\n");
  FareaRecord rec;
  while (read_farea(file.get(), &rec) == 1 && !std::ferror(file.get())) put_farea(ctx, rec, names);
  // The loop ends alike at the end of the file and on a failed read; ferror tells them apart. No
  // area is written between the failed read and this line, so output calls cannot have changed
  // errno. On failure the END FILE SECTION line is not written.
  if (std::ferror(file.get())) return area_file_unreadable(ctx, "SYSFILE.DAT", failure.path, errno);
  put_text(ctx, "%\nEND FILE SECTION\n%\n");
  return 1;
}

void put_oarea_files(const TallowContext& ctx, int n, const OareaRecord& rec) {
  // The lambda returns its text by value. Each c_str() below points into a temporary that lives
  // until the end of its statement, long enough for put_value but not to be kept.
  auto text = [&rec](size_t offset, size_t size) { return oarea_text(rec, offset, size); };
  const uint8_t* b = rec.bytes;
  ctx.out.put("%\nAREA\t").decimal(n, 4, true).put("\n%\n");
  put_number(ctx, "MENU", le16(b + kOareaMenu));
  // An empty key set stands for the missing field, so that the full listing still names the
  // keyword in a commented line.
  if (ctx.opt.full_listing) put_keys(ctx, "SECTION", 0);
  put_value(ctx, "ACCESS PRIV", priv_name(le8(b + kOareaFileAccessPriv)));
  put_value(ctx, "DOWNLOAD PRIV", priv_name(le8(b + kOareaFileDownloadPriv)));
  put_value(ctx, "UPLOAD PRIV", priv_name(le8(b + kOareaFileUploadPriv)));
  put_keys(ctx, "ACCESS LOCK", le32(b + kOareaFileAccessLock));
  put_keys(ctx, "DOWNLOAD LOCK", le32(b + kOareaFileDownloadLock));
  put_keys(ctx, "UPLOAD LOCK", le32(b + kOareaFileUploadLock));
  put_value(ctx, "TITLE", text(kOareaFileTitle, kOareaFileTitleSize).c_str());
  if (ctx.opt.full_listing) put_text(ctx, "%\tPREFILES\t<filename>\n");
  put_value(ctx, "DOWNLOAD PATH", text(kOareaDownloadPath, kOareaDownloadPathSize).c_str());
  put_value(ctx, "BARRICADE", text(kOareaBarricade, kOareaBarricadeSize).c_str());
  if (ctx.opt.full_listing) {
    put_text(ctx, "%\tLIST\t<filename>\n%\tPICTURE\t<filename>\n%\tHELP\t<filename>\n");
    // The old record has no ratio privilege and no file flags.
    put_value(ctx, "RATIO PRIV", "");
    // Zero flags give the commented "% " form, so the listing names these keywords without
    // claiming a setting.
    put_flag(ctx, "DUPES", 0);
    put_flag(ctx, "FREE", 0);
  }
  put_value(ctx, "UPLOAD PATH", text(kOareaUploadPath, kOareaUploadPathSize).c_str());
  if (ctx.opt.full_listing) {
    put_value(ctx, "NEW PRIV", "");  // nor a new-file privilege
    put_separator(ctx);
    put_text(ctx, "%\tPUPLOAD KEY\n%\tPUPLOAD PATH\n%\tPUPLOAD AREA\n");
    put_separator(ctx);
    put_text(ctx, "%\tKUPLOAD LOCK\n%\tKUPLOAD PATH\n%\tKUPLOAD AREA\n");
    put_separator(ctx);
  }
  put_text(ctx, "%\nEND AREA\n%\n");
}

// Tries each area number from 0 to kOareaCount - 1. A number whose read gives 0 is skipped, while
// a negative result stops the section at once with -1 and without its end line.
int write_old_file_areas(const TallowContext& ctx, const std::string& system_path) {
  put_text(ctx, "%\nFILE AREAS\n%\n");
  // A refused directory holds no area file that opens.
  const std::string dir = board_file(ctx, system_path);
  OareaRecord rec;
  for (int n = 0; n < kOareaCount && !dir.empty(); ++n) {
    int r = read_old_area(ctx, dir, n, &rec);
    if (r < 0) return -1;
    if (r == 0) continue;
    // One old record holds more than the file side of an area, so its existence is not enough: an
    // empty download path, seen from its first byte, means there is nothing to write here.
    if (rec.bytes[kOareaDownloadPath] == 0) continue;  // no file area of this number
    put_oarea_files(ctx, n, rec);
  }
  put_text(ctx, "%\nEND FILE SECTION\n%\n");
  return 1;
}

}  // namespace

int write_file_areas(const TallowContext& ctx, LanguageNamesCapitalised) {
  const std::string system_path = or_empty(ctx.prm.str(kPrmSystemPath));
  // Only version 17 takes the old path; any other version is read from SysFile.Dat.
  if (prm_version(ctx) == kPrmVersion17) return write_old_file_areas(ctx, system_path);
  return write_current_file_areas(ctx, system_path);
}
