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

// Cause of the last reader failure (-1 result).
enum AreaStatus : int {
  kAreaOk = 0,
  kAreaEnd = 1,        // no further record: the fixed part did not arrive whole
  kAreaReadError = 2,  // the stream reported an error
  kAreaNoFile = 3,     // an old-layout file could not be opened
  kAreaShortFile = 4,  // an old-layout file holds fewer than 512 bytes
};
extern int area_status;

// ---- _farea: SysFile.Dat -------------------------------------------------

constexpr size_t kFareaFixedSize = 126;

constexpr size_t kFareaName = 0;  // 32 bytes, NUL-terminated
constexpr size_t kFareaNameSize = 32;
constexpr size_t kFareaNumber = 32;        // u16
constexpr size_t kFareaMenu = 34;          // u16
constexpr size_t kFareaAccessPriv = 38;    // u8
constexpr size_t kFareaDownloadPriv = 39;  // u8
constexpr size_t kFareaUploadPriv = 40;    // u8
constexpr size_t kFareaPuploadPriv = 41;   // u8
constexpr size_t kFareaRatioPriv = 42;     // u8
constexpr size_t kFareaNewPriv = 43;       // u8
constexpr size_t kFareaFileFlags = 46;     // u8
constexpr size_t kFareaRecordId = 50;      // u32, the NAME.FDX item
constexpr size_t kFareaAccessLock = 54;    // u32 key set
constexpr size_t kFareaUploadLock = 58;    // u32 key set
constexpr size_t kFareaDownloadLock = 62;  // u32 key set
constexpr size_t kFareaKuploadLock = 66;   // u32 key set
constexpr size_t kFareaSection = 70;       // u32 key set
// u8 text lengths
constexpr size_t kFareaTitleLen = 82;
constexpr size_t kFareaPrefilesLen = 83;
constexpr size_t kFareaDownloadPathLen = 84;
constexpr size_t kFareaUploadPathLen = 85;
constexpr size_t kFareaBarricadeLen = 86;
constexpr size_t kFareaRulesLen = 87;
constexpr size_t kFareaKuploadPathLen = 88;
constexpr size_t kFareaPuploadPathLen = 89;
constexpr size_t kFareaPictureLen = 90;
constexpr size_t kFareaSpareLen = 91;
constexpr size_t kFareaHelpLen = 92;
constexpr size_t kFareaApplicationLen = 98;  // u16, unlike the others
constexpr size_t kFareaUploadArea = 100;     // u16
constexpr size_t kFareaPuploadArea = 102;    // u16
constexpr size_t kFareaKuploadArea = 104;    // u16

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

// Length field of each trailing text, in file order (APPLICATION's is u16).
inline constexpr size_t kFareaLenField[kFareaTextCount] = {
    kFareaTitleLen,       kFareaPrefilesLen,    kFareaDownloadPathLen, kFareaBarricadeLen,
    kFareaRulesLen,       kFareaPictureLen,     kFareaHelpLen,         kFareaUploadPathLen,
    kFareaPuploadPathLen, kFareaKuploadPathLen, kFareaSpareLen,        kFareaApplicationLen,
};

// ---- _marea: SysMsg.Dat --------------------------------------------------

constexpr size_t kMareaFixedSize = 142;

constexpr size_t kMareaName = 0;  // 32 bytes, NUL-terminated
constexpr size_t kMareaNameSize = 32;
constexpr size_t kMareaEchoTag = 32;  // 32 bytes, NUL-terminated
constexpr size_t kMareaEchoTagSize = 32;
constexpr size_t kMareaNumber = 64;        // u16
constexpr size_t kMareaMenu = 66;          // u16
constexpr size_t kMareaRecordLength = 68;  // u16, 142 plus every trailing byte
constexpr size_t kMareaAccessPriv = 70;    // u8
constexpr size_t kMareaEditPriv = 71;      // u8
constexpr size_t kMareaPeekPriv = 72;      // u8
constexpr size_t kMareaUploadPriv = 73;    // u8
constexpr size_t kMareaCharset = 77;       // u8, 1-based entry, 0 = none
constexpr size_t kMareaAccessLock = 78;    // u32 key set
constexpr size_t kMareaEditLock = 82;      // u32 key set
constexpr size_t kMareaPeekLock = 86;      // u32 key set
constexpr size_t kMareaUploadLock = 90;    // u32 key set
constexpr size_t kMareaAttributes = 94;    // u8
constexpr size_t kMareaRecordId = 98;      // u32, the NAME.MDX item
constexpr size_t kMareaSection = 102;      // u32 key set
constexpr size_t kMareaMaxLines = 106;     // u8, 0 stands for 60
constexpr size_t kMareaAddress = 110;      // 4 x s16: zone, net, node, point
// u8 text lengths
constexpr size_t kMareaPathLen = 118;
constexpr size_t kMareaTitleLen = 119;
constexpr size_t kMareaBarricadeLen = 120;
constexpr size_t kMareaOriginLen = 121;
constexpr size_t kMareaDomainLen = 122;
constexpr size_t kMareaPictureLen = 123;
constexpr size_t kMareaSpareLen = 124;
constexpr size_t kMareaHelpLen = 125;
constexpr size_t kMareaScanCount = 126;        // u8, entries of 4 bytes
constexpr size_t kMareaApplicationLen = 128;   // u16
constexpr size_t kMareaExternFlags = 130;      // u8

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

inline constexpr size_t kMareaLenField[kMareaTextCount] = {
    kMareaPathLen,    kMareaTitleLen, kMareaBarricadeLen, kMareaOriginLen,      kMareaDomainLen,
    kMareaPictureLen, kMareaHelpLen,  kMareaSpareLen,     kMareaApplicationLen,
};

// ---- _oarea: SYSTEMxx.DAT ------------------------------------------------

constexpr size_t kOareaSize = 512;

constexpr size_t kOareaMenu = 2;        // u16
constexpr size_t kOareaAttributes = 4;  // u8, bits as in _marea
// Texts run at most up to the next interpreted field.
constexpr size_t kOareaBarricade = 16;
constexpr size_t kOareaBarricadeSize = 64;
constexpr size_t kOareaFileTitle = 80;
constexpr size_t kOareaFileTitleSize = 50;
constexpr size_t kOareaDownloadPath = 130;  // empty = no file area
constexpr size_t kOareaDownloadPathSize = 40;
constexpr size_t kOareaUploadPath = 170;
constexpr size_t kOareaUploadPathSize = 102;
constexpr size_t kOareaFileAccessPriv = 272;    // u8
constexpr size_t kOareaFileDownloadPriv = 273;  // u8
constexpr size_t kOareaFileUploadPriv = 274;    // u8
constexpr size_t kOareaFileAccessLock = 288;    // u32 key set
constexpr size_t kOareaFileDownloadLock = 292;  // u32 key set
constexpr size_t kOareaFileUploadLock = 296;    // u32 key set
constexpr size_t kOareaMsgTitle = 336;
constexpr size_t kOareaMsgTitleSize = 50;
constexpr size_t kOareaMsgPath = 386;  // empty = no message area
constexpr size_t kOareaMsgPathSize = 62;
constexpr size_t kOareaMsgAccessPriv = 448;  // u8
constexpr size_t kOareaMsgEditPriv = 449;    // u8
constexpr size_t kOareaMsgAccessLock = 464;  // u32 key set
constexpr size_t kOareaMsgEditLock = 468;    // u32 key set
constexpr size_t kOareaEchoTag = 480;        // up to the end of the record
constexpr size_t kOareaEchoTagSize = 32;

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
