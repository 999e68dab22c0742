// The user record `_usr` of USER.DAT.
//
// The user file is a plain run of 1024-byte records, no header, no trailer;
// record n starts at n x 1024 and a trailing piece shorter than a record is
// not one. Integers are little-endian and fields follow each other without
// padding. Text fields hold a NUL-terminated string within their width; the
// bytes after the terminator mean nothing.
//
// A record is held as a plain 1024-byte array and read and written whole;
// fields are reached through the offsets below, taken from its field table,
// and the helpers of le.h. A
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

#include "formats/field_table.h"

constexpr size_t kUsrSize = 1024;

// The current form in record order: the fields of bytes 0 to 255 and 768
// to 1023 stand in both forms.
inline constexpr RecordField kUsrFields[] = {
    {"name", 0, kText, 36, 1},
    {"city", 36, kText, 36, 1},
    {"password", 72, kHidden, 16, 1},  // `pwd`: scrambled (current form) or clear (previous form)
    {"usrtel", 88, kText, 16, 1},
    {"alias", 104, kText, 32, 1},
    {"times", 136, kU16, 2, 1},
    {"class_priv", 138, kU8, 1, 1},
    {"help", 139, kU8, 1, 1},
    {"tabs", 140, kU8, 1, 1},
    {"language", 141, kU8, 1, 1},
    {"nulls", 142, kU16, 2, 1},
    {"msg", 144, kU16, 2, 1},
    {"bits", 146, kU16, 2, 1},
    {"class_lock", 148, kS32, 4, 1},
    {"ludate", 152, kS32, 4, 1},
    {"time", 156, kS16, 2, 1},
    {"flag", 158, kU16, 2, 1},
    {"upld", 160, kS32, 4, 1},
    {"dnld", 164, kS32, 4, 1},
    {"dnldl", 168, kS16, 2, 1},
    {"files", 170, kU16, 2, 1},
    {"width", 172, kU8, 1, 1},
    {"len", 173, kU8, 1, 1},
    {"credit", 174, kU16, 2, 1},
    {"debit", 176, kU16, 2, 1},
    {"spcoec", 178, kText, 8, 1},
    {"saccnt", 186, kU8, 1, 5},
    {"exflag", 191, kU8, 1, 1},
    {"xdate", 192, kS32, 4, 1},
    {"crmin", 196, kS32, 4, 1},
    {"dbmin", 200, kS32, 4, 1},
    {"u_section", 204, kText, 16, 1},
    {"ulikes", 220, kText, 16, 1},
    {"fudate", 236, kS32, 4, 1},  // seconds since 1970
    {"caller_id", 240, kU32, 4, 1},  // the user's unique identifier
    {"section", 244, kU32, 4, 1},
    {"menu_mode", 248, kU16, 2, 1},
    {"two_bits", 250, kU16, 2, 1},
    {"after_externs", 252, kU16, 2, 1},
    {"reserved", 254, kHex, 2, 1},
    {"address", 256, kText, 32, 1},  // bytes 256 to 767: current form only
    {"my_ans", 288, kText, 64, 1},
    {"strfill", 352, kText, 32, 1},
    {"my_file_section", 384, kU16, 2, 20},
    {"my_msg_section", 424, kU16, 2, 20},
    {"bday_mon", 464, kS8, 1, 1},
    {"bday_day", 465, kS8, 1, 1},
    {"bday_year", 466, kS16, 2, 1},
    {"messages_read", 468, kU32, 4, 1},
    {"messages_sent", 472, kS32, 4, 1},
    {"big_fill", 476, kU16, 2, 146},
    {"wren_id", 768, kHex, 4, 1},  // the form marker
    {"extern_id", 772, kS32, 4, 7},
    {"extern_inf", 800, kHex, 32, 7},
};
// The previous form's view of bytes 256 to 767.
inline constexpr RecordField kUsrPreviousFields[] = {
    {"lastread", 256, kU16, 2, 256},
};

constexpr size_t kUsrName = field_of(kUsrFields, "name").offset;
constexpr size_t kUsrNameSize = field_of(kUsrFields, "name").width;
constexpr size_t kUsrCity = field_of(kUsrFields, "city").offset;
constexpr size_t kUsrCitySize = field_of(kUsrFields, "city").width;
constexpr size_t kUsrPwd = field_of(kUsrFields, "password").offset;
constexpr size_t kUsrPwdSize = field_of(kUsrFields, "password").width;
constexpr size_t kUsrUsrtel = field_of(kUsrFields, "usrtel").offset;
constexpr size_t kUsrUsrtelSize = field_of(kUsrFields, "usrtel").width;
constexpr size_t kUsrAlias = field_of(kUsrFields, "alias").offset;
constexpr size_t kUsrAliasSize = field_of(kUsrFields, "alias").width;
constexpr size_t kUsrTimes = field_of(kUsrFields, "times").offset;
constexpr size_t kUsrClassPriv = field_of(kUsrFields, "class_priv").offset;
constexpr size_t kUsrHelp = field_of(kUsrFields, "help").offset;
constexpr size_t kUsrTabs = field_of(kUsrFields, "tabs").offset;
constexpr size_t kUsrLanguage = field_of(kUsrFields, "language").offset;
constexpr size_t kUsrNulls = field_of(kUsrFields, "nulls").offset;
constexpr size_t kUsrMsg = field_of(kUsrFields, "msg").offset;
constexpr size_t kUsrBits = field_of(kUsrFields, "bits").offset;
constexpr size_t kUsrClassLock = field_of(kUsrFields, "class_lock").offset;
constexpr size_t kUsrLudate = field_of(kUsrFields, "ludate").offset;
constexpr size_t kUsrTime = field_of(kUsrFields, "time").offset;
constexpr size_t kUsrFlag = field_of(kUsrFields, "flag").offset;
constexpr size_t kUsrUpld = field_of(kUsrFields, "upld").offset;
constexpr size_t kUsrDnld = field_of(kUsrFields, "dnld").offset;
constexpr size_t kUsrDnldl = field_of(kUsrFields, "dnldl").offset;
constexpr size_t kUsrFiles = field_of(kUsrFields, "files").offset;
constexpr size_t kUsrWidth = field_of(kUsrFields, "width").offset;
constexpr size_t kUsrLen = field_of(kUsrFields, "len").offset;
constexpr size_t kUsrCredit = field_of(kUsrFields, "credit").offset;
constexpr size_t kUsrDebit = field_of(kUsrFields, "debit").offset;
constexpr size_t kUsrSpcoec = field_of(kUsrFields, "spcoec").offset;
constexpr size_t kUsrSpcoecSize = field_of(kUsrFields, "spcoec").width;
constexpr size_t kUsrSaccnt = field_of(kUsrFields, "saccnt").offset;
constexpr size_t kUsrSaccntCount = field_of(kUsrFields, "saccnt").count;
constexpr size_t kUsrExflag = field_of(kUsrFields, "exflag").offset;
constexpr size_t kUsrXdate = field_of(kUsrFields, "xdate").offset;
constexpr size_t kUsrCrmin = field_of(kUsrFields, "crmin").offset;
constexpr size_t kUsrDbmin = field_of(kUsrFields, "dbmin").offset;
constexpr size_t kUsrUSection = field_of(kUsrFields, "u_section").offset;
constexpr size_t kUsrUSectionSize = field_of(kUsrFields, "u_section").width;
constexpr size_t kUsrUlikes = field_of(kUsrFields, "ulikes").offset;
constexpr size_t kUsrUlikesSize = field_of(kUsrFields, "ulikes").width;
constexpr size_t kUsrFudate = field_of(kUsrFields, "fudate").offset;
constexpr size_t kUsrCallerId = field_of(kUsrFields, "caller_id").offset;
constexpr size_t kUsrSection = field_of(kUsrFields, "section").offset;
constexpr size_t kUsrMenuMode = field_of(kUsrFields, "menu_mode").offset;
constexpr size_t kUsrTwoBits = field_of(kUsrFields, "two_bits").offset;
constexpr size_t kUsrAfterExterns = field_of(kUsrFields, "after_externs").offset;
constexpr size_t kUsrReserved = field_of(kUsrFields, "reserved").offset;
constexpr size_t kUsrAddress = field_of(kUsrFields, "address").offset;
constexpr size_t kUsrAddressSize = field_of(kUsrFields, "address").width;
constexpr size_t kUsrMyAns = field_of(kUsrFields, "my_ans").offset;
constexpr size_t kUsrMyAnsSize = field_of(kUsrFields, "my_ans").width;
constexpr size_t kUsrStrfill = field_of(kUsrFields, "strfill").offset;
constexpr size_t kUsrStrfillSize = field_of(kUsrFields, "strfill").width;
constexpr size_t kUsrMyFileSection = field_of(kUsrFields, "my_file_section").offset;
constexpr size_t kUsrMyMsgSection = field_of(kUsrFields, "my_msg_section").offset;
constexpr size_t kUsrSectionListCount = field_of(kUsrFields, "my_file_section").count;
constexpr size_t kUsrBdayMon = field_of(kUsrFields, "bday_mon").offset;
constexpr size_t kUsrBdayDay = field_of(kUsrFields, "bday_day").offset;
constexpr size_t kUsrBdayYear = field_of(kUsrFields, "bday_year").offset;
constexpr size_t kUsrMessagesRead = field_of(kUsrFields, "messages_read").offset;
constexpr size_t kUsrMessagesSent = field_of(kUsrFields, "messages_sent").offset;
constexpr size_t kUsrBigFill = field_of(kUsrFields, "big_fill").offset;
constexpr size_t kUsrBigFillCount = field_of(kUsrFields, "big_fill").count;
constexpr size_t kUsrWrenId = field_of(kUsrFields, "wren_id").offset;
constexpr size_t kUsrWrenIdSize = field_of(kUsrFields, "wren_id").width;
constexpr size_t kUsrExternId = field_of(kUsrFields, "extern_id").offset;
constexpr size_t kUsrExternInf = field_of(kUsrFields, "extern_inf").offset;
constexpr size_t kUsrExternSlots = field_of(kUsrFields, "extern_inf").count;
constexpr size_t kUsrExternInfSize = field_of(kUsrFields, "extern_inf").width;

constexpr size_t kUsrLastread = field_of(kUsrPreviousFields, "lastread").offset;
constexpr size_t kUsrLastreadCount = field_of(kUsrPreviousFields, "lastread").count;

static_assert(fields_in_order(kUsrFields, kUsrSize), "user record fields in order");
static_assert(fields_end(kUsrPreviousFields) == kUsrWrenId, "lastread ends at WREN_id");
static_assert(field_of(kUsrFields, "extern_id").count == kUsrExternSlots, "one extern_id a slot");

// WREN_id once the external-program block is initialised, in file order.
inline constexpr uint8_t kUsrWrenMarker[kUsrWrenIdSize] = {'W', 'R', 'E', 'N'};

static_assert(field_of(kUsrFields, "big_fill").end() == kUsrWrenId, "big_fill ends at WREN_id");
static_assert(fields_end(kUsrFields) == kUsrSize, "record is 1024 bytes");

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
