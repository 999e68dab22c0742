// Area definition records of the board's system directory.
//
// SysFile.Dat holds the file areas and SysMsg.Dat the message areas, each a
// plain run of variable-length records with no header and no count: a fixed
// part, then trailing texts whose lengths the fixed part gives, stored
// without terminators in a file order that differs from the order of their
// length fields. The old layout keeps one 512-byte SYSTEMxx.DAT per area
// number, holding that number's file area and message area together.
//
// Readers take one record at a time from a stream. A fixed part that is cut
// short ends the file; trailing parts that are cut short yield what arrived.
// Every length is at most 16 bits, so a record never needs more than about
// 68 KiB whatever its bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/field_table.h"

// Cause of the last reader failure (-1 result).
enum AreaStatus : int {
  kAreaOk = 0,
  kAreaEnd = 1,        // no further record: the fixed part did not arrive whole
  kAreaReadError = 2,  // the stream reported an error
  kAreaNoFile = 3,     // an old-layout file could not be opened
  kAreaShortFile = 4,  // an old-layout file holds fewer than 512 bytes
};
extern int area_status;

// A trailing text of a variable-length record: its name and the field of
// the fixed part that holds its length (u8, or u16 for APPLICATION).
struct TrailingText {
  const char* name;
  const RecordField* length;
};

// ---- _farea: SysFile.Dat -------------------------------------------------

constexpr size_t kFareaFixedSize = 126;

inline constexpr RecordField kFareaFields[] = {
    {"name", 0, kText, 32, 1},
    {"number", 32, kU16, 2, 1},
    {"menu", 34, kU16, 2, 1},
    {"access_priv", 38, kU8, 1, 1},
    {"download_priv", 39, kU8, 1, 1},
    {"upload_priv", 40, kU8, 1, 1},
    {"pupload_priv", 41, kU8, 1, 1},
    {"ratio_priv", 42, kU8, 1, 1},
    {"new_priv", 43, kU8, 1, 1},
    {"file_flags", 46, kU8, 1, 1},
    {"record_id", 50, kU32, 4, 1},  // the NAME.FDX item
    {"access_lock", 54, kU32, 4, 1},  // key sets
    {"upload_lock", 58, kU32, 4, 1},
    {"download_lock", 62, kU32, 4, 1},
    {"kupload_lock", 66, kU32, 4, 1},
    {"section", 70, kU32, 4, 1},
    {"title_len", 82, kU8, 1, 1},  // text lengths
    {"prefiles_len", 83, kU8, 1, 1},
    {"download_path_len", 84, kU8, 1, 1},
    {"upload_path_len", 85, kU8, 1, 1},
    {"barricade_len", 86, kU8, 1, 1},
    {"rules_len", 87, kU8, 1, 1},
    {"kupload_path_len", 88, kU8, 1, 1},
    {"pupload_path_len", 89, kU8, 1, 1},
    {"picture_len", 90, kU8, 1, 1},
    {"spare_len", 91, kU8, 1, 1},
    {"help_len", 92, kU8, 1, 1},
    {"application_len", 98, kU16, 2, 1},  // u16, unlike the others
    {"upload_area", 100, kU16, 2, 1},
    {"pupload_area", 102, kU16, 2, 1},
    {"kupload_area", 104, kU16, 2, 1},
};
static_assert(fields_in_order(kFareaFields, kFareaFixedSize), "_farea fields in order");

constexpr size_t kFareaName = field_of(kFareaFields, "name").offset;
constexpr size_t kFareaNameSize = field_of(kFareaFields, "name").width;
constexpr size_t kFareaNumber = field_of(kFareaFields, "number").offset;
constexpr size_t kFareaMenu = field_of(kFareaFields, "menu").offset;
constexpr size_t kFareaAccessPriv = field_of(kFareaFields, "access_priv").offset;
constexpr size_t kFareaDownloadPriv = field_of(kFareaFields, "download_priv").offset;
constexpr size_t kFareaUploadPriv = field_of(kFareaFields, "upload_priv").offset;
constexpr size_t kFareaPuploadPriv = field_of(kFareaFields, "pupload_priv").offset;
constexpr size_t kFareaRatioPriv = field_of(kFareaFields, "ratio_priv").offset;
constexpr size_t kFareaNewPriv = field_of(kFareaFields, "new_priv").offset;
constexpr size_t kFareaFileFlags = field_of(kFareaFields, "file_flags").offset;
constexpr size_t kFareaRecordId = field_of(kFareaFields, "record_id").offset;
constexpr size_t kFareaAccessLock = field_of(kFareaFields, "access_lock").offset;
constexpr size_t kFareaUploadLock = field_of(kFareaFields, "upload_lock").offset;
constexpr size_t kFareaDownloadLock = field_of(kFareaFields, "download_lock").offset;
constexpr size_t kFareaKuploadLock = field_of(kFareaFields, "kupload_lock").offset;
constexpr size_t kFareaSection = field_of(kFareaFields, "section").offset;
constexpr size_t kFareaTitleLen = field_of(kFareaFields, "title_len").offset;
constexpr size_t kFareaPrefilesLen = field_of(kFareaFields, "prefiles_len").offset;
constexpr size_t kFareaDownloadPathLen = field_of(kFareaFields, "download_path_len").offset;
constexpr size_t kFareaUploadPathLen = field_of(kFareaFields, "upload_path_len").offset;
constexpr size_t kFareaBarricadeLen = field_of(kFareaFields, "barricade_len").offset;
constexpr size_t kFareaRulesLen = field_of(kFareaFields, "rules_len").offset;
constexpr size_t kFareaKuploadPathLen = field_of(kFareaFields, "kupload_path_len").offset;
constexpr size_t kFareaPuploadPathLen = field_of(kFareaFields, "pupload_path_len").offset;
constexpr size_t kFareaPictureLen = field_of(kFareaFields, "picture_len").offset;
constexpr size_t kFareaSpareLen = field_of(kFareaFields, "spare_len").offset;
constexpr size_t kFareaHelpLen = field_of(kFareaFields, "help_len").offset;
constexpr size_t kFareaApplicationLen = field_of(kFareaFields, "application_len").offset;
constexpr size_t kFareaUploadArea = field_of(kFareaFields, "upload_area").offset;
constexpr size_t kFareaPuploadArea = field_of(kFareaFields, "pupload_area").offset;
constexpr size_t kFareaKuploadArea = field_of(kFareaFields, "kupload_area").offset;

constexpr uint8_t kFareaDupes = 0x01;
constexpr uint8_t kFareaFree = 0x02;

// Trailing texts of _farea in file order.
enum FareaText : int {
  kFtTitle,
  kFtPrefiles,
  kFtDownloadPath,
  kFtBarricade,
  kFtRules,
  kFtPicture,
  kFtHelp,
  kFtUploadPath,
  kFtPuploadPath,
  kFtKuploadPath,
  kFtSpare,
  kFtApplication,
  kFareaTextCount
};

inline constexpr TrailingText kFareaTexts[kFareaTextCount] = {
    {"title", &field_of(kFareaFields, "title_len")},
    {"prefiles", &field_of(kFareaFields, "prefiles_len")},
    {"download_path", &field_of(kFareaFields, "download_path_len")},
    {"barricade", &field_of(kFareaFields, "barricade_len")},
    {"rules", &field_of(kFareaFields, "rules_len")},
    {"picture", &field_of(kFareaFields, "picture_len")},
    {"help", &field_of(kFareaFields, "help_len")},
    {"upload_path", &field_of(kFareaFields, "upload_path_len")},
    {"pupload_path", &field_of(kFareaFields, "pupload_path_len")},
    {"kupload_path", &field_of(kFareaFields, "kupload_path_len")},
    {"spare", &field_of(kFareaFields, "spare_len")},
    {"application", &field_of(kFareaFields, "application_len")},
};

// ---- _marea: SysMsg.Dat --------------------------------------------------

constexpr size_t kMareaFixedSize = 142;

inline constexpr RecordField kMareaFields[] = {
    {"name", 0, kText, 32, 1},
    {"echo_tag", 32, kText, 32, 1},
    {"number", 64, kU16, 2, 1},
    {"menu", 66, kU16, 2, 1},
    {"record_length", 68, kU16, 2, 1},  // 142 plus every trailing byte
    {"access_priv", 70, kU8, 1, 1},
    {"edit_priv", 71, kU8, 1, 1},
    {"peek_priv", 72, kU8, 1, 1},
    {"upload_priv", 73, kU8, 1, 1},
    {"charset", 77, kU8, 1, 1},  // 1-based entry, 0 = none
    {"access_lock", 78, kU32, 4, 1},  // key sets
    {"edit_lock", 82, kU32, 4, 1},
    {"peek_lock", 86, kU32, 4, 1},
    {"upload_lock", 90, kU32, 4, 1},
    {"attributes", 94, kU8, 1, 1},
    {"record_id", 98, kU32, 4, 1},  // the NAME.MDX item
    {"section", 102, kU32, 4, 1},  // key set
    {"max_lines", 106, kU8, 1, 1},  // 0 stands for 60
    {"area_address", 110, kNetAddress, 8, 1},
    {"path_len", 118, kU8, 1, 1},  // text lengths
    {"title_len", 119, kU8, 1, 1},
    {"barricade_len", 120, kU8, 1, 1},
    {"origin_len", 121, kU8, 1, 1},
    {"domain_len", 122, kU8, 1, 1},
    {"picture_len", 123, kU8, 1, 1},
    {"spare_len", 124, kU8, 1, 1},
    {"help_len", 125, kU8, 1, 1},
    {"scan_count", 126, kU8, 1, 1},  // entries of 4 bytes
    {"application_len", 128, kU16, 2, 1},
    {"extern_flags", 130, kU8, 1, 1},
};
static_assert(fields_in_order(kMareaFields, kMareaFixedSize), "_marea fields in order");

constexpr size_t kMareaName = field_of(kMareaFields, "name").offset;
constexpr size_t kMareaNameSize = field_of(kMareaFields, "name").width;
constexpr size_t kMareaEchoTag = field_of(kMareaFields, "echo_tag").offset;
constexpr size_t kMareaEchoTagSize = field_of(kMareaFields, "echo_tag").width;
constexpr size_t kMareaNumber = field_of(kMareaFields, "number").offset;
constexpr size_t kMareaMenu = field_of(kMareaFields, "menu").offset;
constexpr size_t kMareaRecordLength = field_of(kMareaFields, "record_length").offset;
constexpr size_t kMareaAccessPriv = field_of(kMareaFields, "access_priv").offset;
constexpr size_t kMareaEditPriv = field_of(kMareaFields, "edit_priv").offset;
constexpr size_t kMareaPeekPriv = field_of(kMareaFields, "peek_priv").offset;
constexpr size_t kMareaUploadPriv = field_of(kMareaFields, "upload_priv").offset;
constexpr size_t kMareaCharset = field_of(kMareaFields, "charset").offset;
constexpr size_t kMareaAccessLock = field_of(kMareaFields, "access_lock").offset;
constexpr size_t kMareaEditLock = field_of(kMareaFields, "edit_lock").offset;
constexpr size_t kMareaPeekLock = field_of(kMareaFields, "peek_lock").offset;
constexpr size_t kMareaUploadLock = field_of(kMareaFields, "upload_lock").offset;
constexpr size_t kMareaAttributes = field_of(kMareaFields, "attributes").offset;
constexpr size_t kMareaRecordId = field_of(kMareaFields, "record_id").offset;
constexpr size_t kMareaSection = field_of(kMareaFields, "section").offset;
constexpr size_t kMareaMaxLines = field_of(kMareaFields, "max_lines").offset;
constexpr size_t kMareaAddress = field_of(kMareaFields, "area_address").offset;
constexpr size_t kMareaPathLen = field_of(kMareaFields, "path_len").offset;
constexpr size_t kMareaTitleLen = field_of(kMareaFields, "title_len").offset;
constexpr size_t kMareaBarricadeLen = field_of(kMareaFields, "barricade_len").offset;
constexpr size_t kMareaOriginLen = field_of(kMareaFields, "origin_len").offset;
constexpr size_t kMareaDomainLen = field_of(kMareaFields, "domain_len").offset;
constexpr size_t kMareaPictureLen = field_of(kMareaFields, "picture_len").offset;
constexpr size_t kMareaSpareLen = field_of(kMareaFields, "spare_len").offset;
constexpr size_t kMareaHelpLen = field_of(kMareaFields, "help_len").offset;
constexpr size_t kMareaScanCount = field_of(kMareaFields, "scan_count").offset;
constexpr size_t kMareaApplicationLen = field_of(kMareaFields, "application_len").offset;
constexpr size_t kMareaExternFlags = field_of(kMareaFields, "extern_flags").offset;

constexpr size_t kScanEntrySize = 4;  // s16 net, s16 node

// attributes
constexpr uint8_t kMareaMatrix = 0x01;
constexpr uint8_t kMareaRoute = 0x02;
constexpr uint8_t kMareaPrivateOnly = 0x04;
constexpr uint8_t kMareaPublicOnly = 0x08;
constexpr uint8_t kMareaAnonymous = 0x10;
constexpr uint8_t kMareaEchomail = 0x20;
constexpr uint8_t kMareaAlias = 0x40;
constexpr uint8_t kMareaPassthrough = 0x80;
// extern_flags
constexpr uint8_t kMareaExternRenum = 0x01;
constexpr uint8_t kMareaExternMailcheck = 0x02;

// Trailing texts of _marea in file order; the scan list stands between the
// spare text and APPLICATION and is kept apart (MareaRecord::scan).
enum MareaText : int {
  kMtPath,
  kMtTitle,
  kMtBarricade,
  kMtOrigin,
  kMtDomain,
  kMtPicture,
  kMtHelp,
  kMtSpare,
  kMtApplication,
  kMareaTextCount
};

inline constexpr TrailingText kMareaTexts[kMareaTextCount] = {
    {"path", &field_of(kMareaFields, "path_len")},
    {"title", &field_of(kMareaFields, "title_len")},
    {"barricade", &field_of(kMareaFields, "barricade_len")},
    {"origin", &field_of(kMareaFields, "origin_len")},
    {"domain", &field_of(kMareaFields, "domain_len")},
    {"picture", &field_of(kMareaFields, "picture_len")},
    {"help", &field_of(kMareaFields, "help_len")},
    {"spare", &field_of(kMareaFields, "spare_len")},
    {"application", &field_of(kMareaFields, "application_len")},
};

// ---- _oarea: SYSTEMxx.DAT ------------------------------------------------

constexpr size_t kOareaSize = 512;

// Texts run at most up to the next interpreted field.
inline constexpr RecordField kOareaFields[] = {
    {"menu", 2, kU16, 2, 1},
    {"attributes", 4, kU8, 1, 1},  // bits as in _marea
    {"barricade", 16, kText, 64, 1},
    {"file_title", 80, kText, 50, 1},
    {"download_path", 130, kText, 40, 1},  // empty = no file area
    {"upload_path", 170, kText, 102, 1},
    {"file_access_priv", 272, kU8, 1, 1},
    {"file_download_priv", 273, kU8, 1, 1},
    {"file_upload_priv", 274, kU8, 1, 1},
    {"file_access_lock", 288, kU32, 4, 1},  // key sets
    {"file_download_lock", 292, kU32, 4, 1},
    {"file_upload_lock", 296, kU32, 4, 1},
    {"msg_title", 336, kText, 50, 1},
    {"msg_path", 386, kText, 62, 1},  // empty = no message area
    {"msg_access_priv", 448, kU8, 1, 1},
    {"msg_edit_priv", 449, kU8, 1, 1},
    {"msg_access_lock", 464, kU32, 4, 1},  // key sets
    {"msg_edit_lock", 468, kU32, 4, 1},
    {"echo_tag", 480, kText, 32, 1},  // up to the end of the record
};
static_assert(fields_in_order(kOareaFields, kOareaSize), "_oarea fields in order");

constexpr size_t kOareaMenu = field_of(kOareaFields, "menu").offset;
constexpr size_t kOareaAttributes = field_of(kOareaFields, "attributes").offset;
constexpr size_t kOareaBarricade = field_of(kOareaFields, "barricade").offset;
constexpr size_t kOareaBarricadeSize = field_of(kOareaFields, "barricade").width;
constexpr size_t kOareaFileTitle = field_of(kOareaFields, "file_title").offset;
constexpr size_t kOareaFileTitleSize = field_of(kOareaFields, "file_title").width;
constexpr size_t kOareaDownloadPath = field_of(kOareaFields, "download_path").offset;
constexpr size_t kOareaDownloadPathSize = field_of(kOareaFields, "download_path").width;
constexpr size_t kOareaUploadPath = field_of(kOareaFields, "upload_path").offset;
constexpr size_t kOareaUploadPathSize = field_of(kOareaFields, "upload_path").width;
constexpr size_t kOareaFileAccessPriv = field_of(kOareaFields, "file_access_priv").offset;
constexpr size_t kOareaFileDownloadPriv = field_of(kOareaFields, "file_download_priv").offset;
constexpr size_t kOareaFileUploadPriv = field_of(kOareaFields, "file_upload_priv").offset;
constexpr size_t kOareaFileAccessLock = field_of(kOareaFields, "file_access_lock").offset;
constexpr size_t kOareaFileDownloadLock = field_of(kOareaFields, "file_download_lock").offset;
constexpr size_t kOareaFileUploadLock = field_of(kOareaFields, "file_upload_lock").offset;
constexpr size_t kOareaMsgTitle = field_of(kOareaFields, "msg_title").offset;
constexpr size_t kOareaMsgTitleSize = field_of(kOareaFields, "msg_title").width;
constexpr size_t kOareaMsgPath = field_of(kOareaFields, "msg_path").offset;
constexpr size_t kOareaMsgPathSize = field_of(kOareaFields, "msg_path").width;
constexpr size_t kOareaMsgAccessPriv = field_of(kOareaFields, "msg_access_priv").offset;
constexpr size_t kOareaMsgEditPriv = field_of(kOareaFields, "msg_edit_priv").offset;
constexpr size_t kOareaMsgAccessLock = field_of(kOareaFields, "msg_access_lock").offset;
constexpr size_t kOareaMsgEditLock = field_of(kOareaFields, "msg_edit_lock").offset;
constexpr size_t kOareaEchoTag = field_of(kOareaFields, "echo_tag").offset;
constexpr size_t kOareaEchoTagSize = field_of(kOareaFields, "echo_tag").width;

// Area numbers 0 to 254 have old-layout files.
constexpr int kOareaCount = 255;

// ---- Records as read -----------------------------------------------------

struct FareaRecord {
  uint8_t fixed[kFareaFixedSize] = {};
  std::string texts[kFareaTextCount];  // full bytes as stored, NULs included
  bool cut_short = false;              // the file ended inside the trailing texts
};

struct ScanEntry {
  int16_t net = 0;
  int16_t node = 0;
};

struct MareaRecord {
  uint8_t fixed[kMareaFixedSize] = {};
  std::string texts[kMareaTextCount];
  std::vector<ScanEntry> scan;  // scan_count entries (fewer when cut short)
  bool cut_short = false;
};

struct OareaRecord {
  uint8_t bytes[kOareaSize] = {};
};

// Length field of a trailing text.
size_t trailing_text_length(const uint8_t* fixed, const TrailingText& text);
size_t farea_text_length(const uint8_t* fixed, FareaText which);
size_t marea_text_length(const uint8_t* fixed, MareaText which);

// The record_length the parts add up to: 142 + texts + 4 x scan_count.
size_t marea_parts_length(const uint8_t* fixed);

// Read the record at the stream's position and every trailing part after
// it, leaving the stream at the next record. 1 = a record (possibly cut
// short); -1 with area_status kAreaEnd at end of file or kAreaReadError.
// SysMsg.Dat records are stepped by their parts, never by record_length, so
// a record whose record_length disagrees cannot throw the reader out of
// step; the scan list is consumed whatever the attributes say. MARKSEED
// steps through the same file by record_length instead (next_msg_area,
// markseed/msg_areas.cpp), as the board does: it needs only the number and
// PATH, and refuses a length shorter than those parts.
int read_farea(FILE* f, FareaRecord* rec);
int read_marea(FILE* f, MareaRecord* rec);

// Opens SYSTEMxx.DAT (a DOS path) and reads its 512 bytes. 1 = all arrived;
// -1 with area_status kAreaNoFile, kAreaShortFile (the file ended first) or
// kAreaReadError (the stream reported an error).
int read_oarea(const std::string& dos_path, OareaRecord* rec);

// "SYSTEM%02X.DAT" for an area number.
std::string oarea_file_name(int number);

// Text fields of the fixed parts, up to the first NUL within their bytes.
std::string farea_name(const FareaRecord& rec);
std::string marea_name(const MareaRecord& rec);
std::string marea_echo_tag(const MareaRecord& rec);
std::string oarea_text(const OareaRecord& rec, size_t offset, size_t size);

// A stored text as shown: its bytes up to the first NUL.
std::string stored_text(const std::string& bytes);
