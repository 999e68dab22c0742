// The user record `_usr` of USER.DAT.
//
// The user file is a plain run of 1024-byte records, no header, no trailer;
// record n starts at n x 1024 and a trailing piece shorter than a record is
// not one. Integers are little-endian and fields follow each other without
// padding. Text fields hold a NUL-terminated string within their width; the
// bytes after the terminator mean nothing.
//
// A record is held as a plain 1024-byte array and read and written whole;
// fields are reached through the offsets below and the helpers of le.h. A
// program that rewrites a record patches only the fields it owns, so every
// field it does not know travels byte for byte.
//
// Two forms share size and offsets. The current form holds a scrambled
// `pwd`, the fields Address to big_fill in bytes 256 to 767, and the marker
// "WREN" in WREN_id once the external-program block is initialised. The
// previous form holds `pwd` in clear text and, in bytes 256 to 767, the
// `lastread` view: 256 u16, entry a the last message read in message area
// number a (0 = none); its external-program block holds no defined data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr size_t kUsrSize = 1024;

// Offsets (and widths of texts and arrays), in record order.
constexpr size_t kUsrName = 0;  // text
constexpr size_t kUsrNameSize = 36;
constexpr size_t kUsrCity = 36;  // text
constexpr size_t kUsrCitySize = 36;
constexpr size_t kUsrPwd = 72;  // text: scrambled (current form) or clear (previous form)
constexpr size_t kUsrPwdSize = 16;
constexpr size_t kUsrUsrtel = 88;  // text
constexpr size_t kUsrUsrtelSize = 16;
constexpr size_t kUsrAlias = 104;  // text
constexpr size_t kUsrAliasSize = 32;
constexpr size_t kUsrTimes = 136;          // u16
constexpr size_t kUsrClassPriv = 138;      // u8
constexpr size_t kUsrHelp = 139;           // u8
constexpr size_t kUsrTabs = 140;           // u8
constexpr size_t kUsrLanguage = 141;       // u8
constexpr size_t kUsrNulls = 142;          // u16
constexpr size_t kUsrMsg = 144;            // u16
constexpr size_t kUsrBits = 146;           // u16
constexpr size_t kUsrClassLock = 148;      // s32
constexpr size_t kUsrLudate = 152;         // s32
constexpr size_t kUsrTime = 156;           // s16
constexpr size_t kUsrFlag = 158;           // u16
constexpr size_t kUsrUpld = 160;           // s32
constexpr size_t kUsrDnld = 164;           // s32
constexpr size_t kUsrDnldl = 168;          // s16
constexpr size_t kUsrFiles = 170;          // u16
constexpr size_t kUsrWidth = 172;          // u8
constexpr size_t kUsrLen = 173;            // u8
constexpr size_t kUsrCredit = 174;         // u16
constexpr size_t kUsrDebit = 176;          // u16
constexpr size_t kUsrSpcoec = 178;         // text
constexpr size_t kUsrSpcoecSize = 8;
constexpr size_t kUsrSaccnt = 186;  // 5 x u8
constexpr size_t kUsrSaccntCount = 5;
constexpr size_t kUsrExflag = 191;     // u8
constexpr size_t kUsrXdate = 192;      // s32
constexpr size_t kUsrCrmin = 196;      // s32
constexpr size_t kUsrDbmin = 200;      // s32
constexpr size_t kUsrUSection = 204;   // text
constexpr size_t kUsrUSectionSize = 16;
constexpr size_t kUsrUlikes = 220;  // text
constexpr size_t kUsrUlikesSize = 16;
constexpr size_t kUsrFudate = 236;         // s32, seconds since 1970
constexpr size_t kUsrCallerId = 240;       // u32, the user's unique identifier
constexpr size_t kUsrSection = 244;        // u32
constexpr size_t kUsrMenuMode = 248;       // u16
constexpr size_t kUsrTwoBits = 250;        // u16
constexpr size_t kUsrAfterExterns = 252;   // u16
constexpr size_t kUsrReserved = 254;       // 2 x u8
constexpr size_t kUsrAddress = 256;        // text (current form)
constexpr size_t kUsrAddressSize = 32;
constexpr size_t kUsrMyAns = 288;  // text (current form)
constexpr size_t kUsrMyAnsSize = 64;
constexpr size_t kUsrStrfill = 352;  // text (current form)
constexpr size_t kUsrStrfillSize = 32;
constexpr size_t kUsrMyFileSection = 384;  // 20 x u16 (current form)
constexpr size_t kUsrMyMsgSection = 424;   // 20 x u16 (current form)
constexpr size_t kUsrSectionListCount = 20;
constexpr size_t kUsrBdayMon = 464;        // s8 (current form)
constexpr size_t kUsrBdayDay = 465;        // s8 (current form)
constexpr size_t kUsrBdayYear = 466;       // s16 (current form)
constexpr size_t kUsrMessagesRead = 468;   // u32 (current form)
constexpr size_t kUsrMessagesSent = 472;   // s32 (current form)
constexpr size_t kUsrBigFill = 476;        // 146 x u16 (current form)
constexpr size_t kUsrBigFillCount = 146;
constexpr size_t kUsrWrenId = 768;  // 4 bytes, the form marker
constexpr size_t kUsrWrenIdSize = 4;
constexpr size_t kUsrExternId = 772;  // 7 x s32
constexpr size_t kUsrExternInf = 800;  // 7 x 32 bytes
constexpr size_t kUsrExternSlots = 7;
constexpr size_t kUsrExternInfSize = 32;

// The previous form's view of bytes 256 to 767.
constexpr size_t kUsrLastread = 256;  // 256 x u16
constexpr size_t kUsrLastreadCount = 256;

// WREN_id once the external-program block is initialised, in file order.
inline constexpr uint8_t kUsrWrenMarker[kUsrWrenIdSize] = {'W', 'R', 'E', 'N'};

static_assert(kUsrBigFill + 2 * kUsrBigFillCount == kUsrWrenId, "big_fill ends at WREN_id");
static_assert(kUsrLastread + 2 * kUsrLastreadCount == kUsrWrenId, "lastread ends at WREN_id");
static_assert(kUsrExternInf + kUsrExternSlots * kUsrExternInfSize == kUsrSize, "record is 1024 bytes");

// `name` up to its terminator; all 36 bytes when the field holds none, so a
// broken record never makes a reader look past the field.
std::string usr_name(const uint8_t* rec);
// The same into *name, reusing its storage.
void usr_name(const uint8_t* rec, std::string* name);
// The length of that name, its bytes at rec + kUsrName.
size_t usr_name_len(const uint8_t* rec);
// True when `name` holds its terminator within its 36 bytes.
bool usr_name_terminated(const uint8_t* rec);

// Previous form: the last message read in message area `area` (0 to 255).
uint16_t usr_lastread(const uint8_t* rec, size_t area);
void put_usr_lastread(uint8_t* rec, size_t area, uint16_t value);

// True when WREN_id holds the four marker bytes in file order.
bool usr_has_wren_marker(const uint8_t* rec);
void put_usr_wren_marker(uint8_t* rec);

// Cause of the last read_usr / read_usrs / write_usr failure (-1 result).
enum UsrStatus : int {
  kUsrOk = 0,
  kUsrEnd = 1,         // no further whole record: end of file or a trailing piece
  kUsrReadError = 2,   // the stream reported an error
  kUsrWriteError = 3,  // the record was not written whole
};
extern int usr_status;

// Reads the next whole record into rec (kUsrSize bytes): 1, or -1 with
// usr_status kUsrEnd (a trailing piece is not a record) or kUsrReadError.
int read_usr(FILE* f, uint8_t* rec);
// Reads the next `want` whole records into recs (want x kUsrSize bytes) in
// one read of the stream: 1, or -1 when fewer came, *got of them whole,
// with usr_status as read_usr gives it. One read for many records spares a
// caller that scans the whole file a stream call per record.
int read_usrs(FILE* f, uint8_t* recs, size_t want, size_t* got);
// The same at byte `at` of the open file fd, with no stream and no shared
// state, for several readers of one file at once: the cause of a -1 goes to
// *status instead of usr_status.
int pread_usrs(int fd, off_t at, uint8_t* recs, size_t want, size_t* got, int* status);
// Writes one whole record: 1, or -1 with usr_status kUsrWriteError.
int write_usr(FILE* f, const uint8_t* rec);
