// MESSAGE AREAS: the message area definitions, from SysMsg.Dat (version 18)
// or the old per-area SYSTEMxx.DAT files with the echo control file
// (version 17).
#include <cstdio>

#include "formats/area_records.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "tallow/area_names.h"
#include "tallow/area_text.h"
#include "tallow/areas.h"
#include "tallow/board_file.h"
#include "tallow/charset.h"
#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/echo_control.h"

namespace {

// The matrix area's own key in NAME.MDX; it names no further area.
constexpr const char* kMatrixKey = "$MATRIX$";

// READ-ONLY / PRIVATE / PUBLIC, and ANONYMOUS OKAY.
void put_message_kind(const TallowContext& ctx, uint8_t attributes) {
  // The two restriction bits together mean read-only, so the pair is tested before either bit
  // alone. With neither set there is no line.
  const uint8_t both = kMareaPrivateOnly | kMareaPublicOnly;
  if ((attributes & both) == both)
    put_text(ctx, "\tREAD-ONLY\n");
  else if (attributes & kMareaPrivateOnly)
    put_text(ctx, "\tPRIVATE MESSAGES ONLY\n");
  else if (attributes & kMareaPublicOnly)
    put_text(ctx, "\tPUBLIC MESSAGES ONLY\n");
  if (attributes & kMareaAnonymous) put_text(ctx, "\tANONYMOUS OKAY\n");
}

// ECHOMAIL, else MATRIX, else LOCAL.
void put_area_kind(const TallowContext& ctx, uint8_t attributes, const std::string& echo_tag) {
  if (attributes & kMareaEchomail)
    ctx.out.put("\tECHOMAIL\t").put(echo_tag.c_str()).put('\n');
  else if (attributes & kMareaMatrix)
    put_text(ctx, "\tMATRIX\n");
  else
    put_text(ctx, "\tLOCAL\n");
}

// The commented-out board address an echomail area without its own takes.
void put_board_address_comment(const TallowContext& ctx) {
  ctx.out.put("%\tADDRESS\t");
  put_address(ctx, ctx.prm.at(kPrmAddress));
  ctx.out.put('\n');
}

// Writes one area block from a version 18 record. Numbers and flags are taken from the fixed part
// by offset and texts from rec.texts by index. Nothing is read from the file here, so read_marea
// must have filled the whole record, scan list included.
void put_marea(const TallowContext& ctx, const MareaRecord& rec, const AreaNames& names) {
  const uint8_t* f = rec.fixed;
  const std::string* t = rec.texts;
  const uint8_t attributes = le8(f + kMareaAttributes);
  const std::string name = marea_name(rec);

  ctx.out.put("%\nAREA\t").decimal(les16(f + kMareaNumber), 4, true).put('\t').put(name.c_str()).put("\n%\n");
  put_area_names(ctx, names, le32(f + kMareaRecordId), name, kMatrixKey);
  put_number(ctx, "MENU", le16(f + kMareaMenu));
  put_keys(ctx, "SECTION", le32(f + kMareaSection));
  put_message_kind(ctx, attributes);
  put_flag(ctx, "ALIAS", attributes & kMareaAlias);
  put_flag(ctx, "ROUTE", attributes & kMareaRoute);
  put_area_kind(ctx, attributes, marea_echo_tag(rec));
  put_value(ctx, "ACCESS PRIV", priv_name(le8(f + kMareaAccessPriv)));
  put_value(ctx, "EDIT PRIV", priv_name(le8(f + kMareaEditPriv)));
  put_keys(ctx, "ACCESS LOCK", le32(f + kMareaAccessLock));
  put_keys(ctx, "EDIT LOCK", le32(f + kMareaEditLock));
  put_value(ctx, "PEEK PRIV", priv_name(le8(f + kMareaPeekPriv)));
  put_keys(ctx, "PEEK LOCK", le32(f + kMareaPeekLock));
  put_value(ctx, "Upload PRIV", priv_name(le8(f + kMareaUploadPriv)));
  put_keys(ctx, "Upload LOCK", le32(f + kMareaUploadLock));
  put_stored_text(ctx, "PATH", t[kMtPath]);
  put_stored_text(ctx, "TITLE", t[kMtTitle]);
  uint8_t max_lines = le8(f + kMareaMaxLines);
  // A stored 0 is written as 60, the same figure the old areas get; a stored 25 stays 25.
  put_number(ctx, "MAXLINES", max_lines ? max_lines : 60);
  put_stored_text(ctx, "BARRICADE", t[kMtBarricade]);
  const uint8_t* a = f + kMareaAddress;
  // A net number of 0 means the area has no address of its own. The board's address is then only
  // offered as a comment, for echomail areas in a full listing.
  if (les16(a + kNaNet) != 0) {
    ctx.out.put("\tADDRESS\t");
    put_address(ctx, a);
    ctx.out.put('\n');
  } else if (ctx.opt.full_listing && (attributes & kMareaEchomail))
    put_board_address_comment(ctx);
  put_stored_text(ctx, "ORIGIN", t[kMtOrigin]);
  put_stored_text(ctx, "DOMAIN", t[kMtDomain]);
  put_stored_text(ctx, "PICTURE", t[kMtPicture]);
  put_stored_text(ctx, "HELP", t[kMtHelp]);
  uint8_t charset = le8(f + kMareaCharset);
  if (charset != 0)
    put_charset(ctx, charset);
  else if (ctx.opt.full_listing)
    put_text(ctx, "%\tCHARSET\t<ISO set>\n");
  put_flag(ctx, "PASSTHROUGH", attributes & kMareaPassthrough);
  // The spare text is never shown; a scan list outside an echomail area is
  // consumed by the reader but not shown.
  if ((attributes & kMareaEchomail) && le8(f + kMareaScanCount) != 0) put_scan_list(ctx, rec.scan);
  // The separators belong to the application text, so all three calls are left out together when
  // there is none and the listing is not full.
  if (ctx.opt.full_listing || marea_text_length(f, kMtApplication) != 0) {
    put_separator(ctx);
    put_stored_text(ctx, "APPLICATION", t[kMtApplication]);
    put_separator(ctx);
  }
  put_flag(ctx, "EXTERN RENUM", le8(f + kMareaExternFlags) & kMareaExternRenum);
  put_flag(ctx, "EXTERN MAILCHECK", le8(f + kMareaExternFlags) & kMareaExternMailcheck);
  put_text(ctx, "%\nEND AREA\n%\n");
}

// Writes the areas of SysMsg.Dat in file order. A file that cannot be opened is reported but still
// gives 1, so the run goes on to the menus; a read error returns what area_file_unreadable gives.
int write_current_message_areas(const TallowContext& ctx, const std::string& system_path) {
  FileFailure failure;
  // Locals are destroyed in reverse order of declaration, so this has to stay above `file`.
  std::vector<char> buffer;  // outlives the stream
  DosFile file(open_board_read(system_path + "SysMsg.Dat", &failure));
  if (!file) {
    std::fputs("\nNo SYSMSG.DAT file!!\n", stderr);
    report_failure(ctx, failure);
    return 1;
  }
  read_in_pieces(file.get(), &buffer);
  AreaNames names;
  load_area_names(ctx, &names);
  MareaRecord rec;
  while (read_marea(file.get(), &rec) == 1 && !std::ferror(file.get())) put_marea(ctx, rec, names);
  // The loop ends on a stream error as well as at the end of the file, so the flag is tested again
  // before the closing line. After an error the areas already written stay in the output, without
  // that line.
  if (std::ferror(file.get())) return area_file_unreadable(ctx, "SYSMSG.DAT", failure.path, errno);
  put_text(ctx, "%\nEND MESSAGE SECTION\n%\n");
  return 1;
}

// Writes the block of one old area, with its lines in the order put_marea uses. What is not taken
// from the old record is written as a fixed value or, in a full listing, as a commented
// placeholder. Gives 1, or the result of area_file_unreadable when the scan list fails.
int put_oarea_messages(const TallowContext& ctx, int n, const OareaRecord& rec, EchoControl* echo) {
  // The old record keeps its texts in fields of fixed size, so each is fetched by offset and size
  // and not by index.
  auto text = [&rec](size_t offset, size_t size) { return oarea_text(rec, offset, size); };
  const uint8_t* b = rec.bytes;
  const uint8_t attributes = le8(b + kOareaAttributes);
  const std::string echo_tag = text(kOareaEchoTag, kOareaEchoTagSize);

  // The number is the one the area's file was read under; unlike in put_marea it is not taken from
  // the record.
  ctx.out.put("%\nAREA\t").decimal(n, 4, true).put("\n%\n");
  put_number(ctx, "MENU", le16(b + kOareaMenu));
  if (ctx.opt.full_listing) put_keys(ctx, "SECTION", 0);
  put_message_kind(ctx, attributes);
  // The old record knows no alias or route areas.
  put_flag(ctx, "ALIAS", 0);
  put_flag(ctx, "ROUTE", 0);
  put_area_kind(ctx, attributes, echo_tag);
  put_value(ctx, "ACCESS PRIV", priv_name(le8(b + kOareaMsgAccessPriv)));
  put_value(ctx, "EDIT PRIV", priv_name(le8(b + kOareaMsgEditPriv)));
  put_keys(ctx, "ACCESS LOCK", le32(b + kOareaMsgAccessLock));
  put_keys(ctx, "EDIT LOCK", le32(b + kOareaMsgEditLock));
  // Not read from the record: each old area gets this same peek privilege, and the lock line
  // appears only in a full listing.
  put_value(ctx, "PEEK PRIV", priv_name(0xD0));
  if (ctx.opt.full_listing) put_keys(ctx, "PEEK LOCK", 0);
  // Upload takes over the edit privilege and, on the next line, the edit lock, so both pairs of
  // lines agree.
  put_value(ctx, "Upload PRIV", priv_name(le8(b + kOareaMsgEditPriv)));
  put_keys(ctx, "Upload LOCK", le32(b + kOareaMsgEditLock));
  put_value(ctx, "PATH", text(kOareaMsgPath, kOareaMsgPathSize).c_str());
  put_value(ctx, "TITLE", text(kOareaMsgTitle, kOareaMsgTitleSize).c_str());
  put_number(ctx, "MAXLINES", 60);
  put_value(ctx, "BARRICADE", text(kOareaBarricade, kOareaBarricadeSize).c_str());
  if (ctx.opt.full_listing && (attributes & kMareaEchomail)) {
    put_board_address_comment(ctx);
    put_text(ctx, "%\tORIGIN\n%\tDOMAIN\n");
  }
  if (ctx.opt.full_listing) put_text(ctx, "%\tPICTURE\n%\tHELP\t<filename>\n%\tCHARSET\t<ISO set>\n");
  // A failure here leaves the block without its END AREA line and also ends the caller's loop,
  // which runs only while the result is 1.
  if ((attributes & kMareaEchomail) && put_echo_scan(ctx, echo, n, echo_tag) != 1)
    return area_file_unreadable(ctx, echo->name, echo->host, errno);
  put_text(ctx, "%\nEND AREA\n%\n");
  return 1;
}

// Tries the area numbers from 0 to kOareaCount - 1 and writes those that have a message path. The
// echo control file is opened once before the loop, shared by all the areas and closed once after
// it.
int write_old_message_areas(const TallowContext& ctx, const std::string& system_path) {
  EchoControl echo;
  // Without the echo control file no old area is written, yet the result is 1, so the run is not
  // ended by it.
  if (open_echo_control(ctx, or_empty(ctx.prm.str(kPrmNetinfoPath)), system_path, &echo) != 1) return 1;
  // A refused directory holds no area file that opens.
  const std::string dir = board_file(ctx, system_path);
  OareaRecord rec;
  int result = 1;
  for (int n = 0; n < kOareaCount && result == 1 && !dir.empty(); ++n) {
    int r = read_old_area(ctx, dir, n, &rec);
    // A negative result ends the loop through its condition. Any other value but 1 only passes
    // over this number, so gaps in the numbering do no harm.
    if (r < 0) result = -1;
    if (r != 1) continue;
    if (rec.bytes[kOareaMsgPath] == 0) continue;  // no message area of this number
    result = put_oarea_messages(ctx, n, rec, &echo);
  }
  // The loop has no return of its own, so this is reached after a failure too.
  close_echo_control(&echo);
  // An empty `dir` leaves the result at 1, so the section is still closed, with no areas in it.
  if (result == 1) put_text(ctx, "%\nEND MESSAGE SECTION\n%\n");
  return result;
}

}  // namespace

int write_message_areas(const TallowContext& ctx, LanguageNamesCapitalised) {
  heap_checkpoint(458);
  put_text(ctx, "%\nMESSAGE AREAS\n%\n");
  const std::string system_path = or_empty(ctx.prm.str(kPrmSystemPath));
  // Any version but 17 is handled as current; load_parameters lets only 17 and 18 through.
  if (prm_version(ctx) == kPrmVersion17) return write_old_message_areas(ctx, system_path);
  return write_current_message_areas(ctx, system_path);
}
