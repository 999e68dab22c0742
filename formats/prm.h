// The board's parameter file (.PRM) and the parameter record it loads into.
//
// Version 18, the current layout: a fixed record of 796 bytes, then the string
// area to the end of the file. Numbers are little-endian. Every text value is a
// string field, a u16 offset into the string area: 0 means absent, k > 0 the
// NUL-terminated string at string-area offset k (file offset 796 + k).
//
// Version 17, the previous layout: a fixed record of 625 bytes, then the string
// area. Below offset 484 every field it shares with version 18 sits at the same
// offset. Its 70 string fields (offsets 484-622) count from 1: k > 0 names the
// string at string-area offset k - 1.
//
// Both loaders build one parameter record in the current layout. Its string
// fields are reached through Prm::str, which returns the string inside the
// kept copy of the string area, or nullptr when the field is absent (so an
// absent and a present-but-empty text stay distinguishable). A string field
// whose offset lies outside the string area, or whose text has no NUL inside
// it, is treated as absent: no reader ever looks outside the area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/le.h"
#include "platform/dos_path.h"

// ---- sizes -------------------------------------------------------------
constexpr size_t PRM_V18_SIZE = 796;        // fixed record, version 18
constexpr size_t PRM_V17_SIZE = 625;        // fixed record, version 17
constexpr size_t PRM_STRING_AREA_MAX = 65536;  // u16 offsets reach no further
constexpr uint8_t PRM_VERSION_18 = 18;
constexpr uint8_t PRM_VERSION_17 = 17;

// ---- element types -----------------------------------------------------
// Net address: zone, net, node, point, four s16.
constexpr size_t NA_ZONE = 0, NA_NET = 2, NA_NODE = 4, NA_POINT = 6, NA_SIZE = 8;

// class_limit, one per privilege class.
constexpr size_t CL_CLASS_PRIV = 0;    // u8
constexpr size_t CL_UNUSED = 1;        // u8, not interpreted
constexpr size_t CL_CUME = 2;          // u16
constexpr size_t CL_TIME = 4;          // u16
constexpr size_t CL_FILE_LIMIT = 6;    // u16
constexpr size_t CL_RATIO_FIRST = 8;   // u8
constexpr size_t CL_RATIO_SECOND = 9;  // u8
constexpr size_t CL_LOGON_BAUD = 10;   // u16
constexpr size_t CL_FILE_BAUD = 12;    // u16
constexpr size_t CL_SIZE = 14;
constexpr int CLASS_LIMIT_COUNT = 12;

// Function key entry: four u16 words.
constexpr size_t FKEY_SIZE = 8;
constexpr int FKEY_COUNT = 10;

// ---- fixed record, version 18 (the current layout) ---------------------
constexpr size_t PRM_VERSION = 0;            // u8
constexpr size_t PRM_TASK = 1;               // u8
constexpr size_t PRM_ADDRESS = 2;            // 15 net addresses
constexpr int PRM_ADDRESS_COUNT = 15;
constexpr size_t PRM_VIDEO = 122;            // u8
constexpr size_t PRM_LOCAL_MODE = 123;       // u8
constexpr size_t PRM_CARRIER_MASK = 124;     // u16
constexpr size_t PRM_HANDSHAKE_MASK = 126;   // u16
constexpr size_t PRM_MAX_BAUD = 128;         // u16
constexpr size_t PRM_COM_PORT = 130;         // u16
constexpr size_t PRM_MULTITASKER = 132;      // u8
constexpr size_t PRM_MAILER_LOAD = 133;      // u8
constexpr size_t PRM_EQUIP_FLAGS = 134;      // u8
constexpr size_t PRM_LOG_FLAGS = 135;        // u8
constexpr size_t PRM_GENERAL_FLAGS = 136;    // u8
constexpr size_t PRM_MATRIX_FLAGS = 137;     // u8
constexpr size_t PRM_ECHO_FLAGS = 138;       // u8
constexpr size_t PRM_MISC_FLAGS = 139;       // u8
constexpr size_t PRM_EDIT_EXIT = 140;        // u8
constexpr size_t PRM_CALL_EXIT = 141;        // u8
constexpr size_t PRM_INBOUND_EXIT = 142;     // u8
constexpr size_t PRM_ARCMAIL_EXIT = 143;     // u8
constexpr size_t PRM_TOSS_EXIT = 144;        // u8
constexpr size_t PRM_SYSTEM_FLAGS = 145;     // u8
constexpr size_t PRM_MIN_LOGON_BAUD = 146;   // u16
constexpr size_t PRM_MIN_NONTTY_BAUD = 148;  // u16
constexpr size_t PRM_FILE_DATE_FORMAT = 150; // s16
constexpr size_t PRM_LOGON_LEVEL = 152;      // u8, 255 = PreRegistered
constexpr size_t PRM_SEENBY_PRIV = 153;      // u8
constexpr size_t PRM_CTLA_PRIV = 154;        // u8
constexpr size_t PRM_CHAT_FLAGS = 155;       // u8
constexpr size_t PRM_ASK_PRIV = 156;         // 16 x u8, by message attribute bit
constexpr size_t PRM_ASSUME_PRIV = 172;      // 16 x u8
constexpr size_t PRM_LOGON_TIMELIMIT = 188;  // u16
constexpr size_t PRM_SEND_FLAGS = 190;       // u16
constexpr size_t PRM_MINIMUM_BAUD = 192;     // u16
constexpr size_t PRM_MAILER_EXIT = 194;      // u8
constexpr size_t PRM_CRASHES = 195;          // u8
constexpr size_t PRM_CLASS_LIMITS = 196;     // 12 x class_limit
constexpr size_t PRM_FKEYS = 364;            // 10 x function key entry
constexpr size_t PRM_REFUND = 444;           // u16
constexpr size_t PRM_HIGH_MESSAGE = 446;     // u16
constexpr size_t PRM_HIGH_FILE = 448;        // u16
constexpr size_t PRM_SECURE_RELOG = 450;     // u8: bits 0-3 Secure, 4-7 Relog
constexpr size_t PRM_LOGON_ASK = 451;        // u8
constexpr size_t PRM_EXPIRE_MINUTES = 452;   // u16
constexpr size_t PRM_EXPIRE_DAYS = 454;      // s8
constexpr size_t PRM_EXPIRE_PRIV = 455;      // u8
constexpr size_t PRM_LANGUAGE_COUNT = 456;   // s8
constexpr size_t PRM_SYSOP_LANGUAGE = 457;   // u8
constexpr size_t PRM_USER_LANGUAGE = 458;    // u8
constexpr size_t PRM_RELOG_EXIT = 459;       // u8
constexpr size_t PRM_MONITOR_WIDTH = 460;    // u8
constexpr size_t PRM_MONITOR_HEIGHT = 461;   // u8
constexpr size_t PRM_LOGON_XDAYS = 462;      // u16
constexpr size_t PRM_LOGON_XMINS = 464;      // u16
constexpr size_t PRM_LOGON_KEYS = 466;       // key set (u32)
constexpr size_t PRM_LOGON_SECTION = 470;    // key set
constexpr size_t PRM_BOSS_NET = 474;         // s16
constexpr size_t PRM_BOSS_NODE = 476;        // s16
constexpr size_t PRM_NOPASSWORD_PRIV = 478;  // u8
constexpr size_t PRM_LOCAL_EXIT = 479;       // u8
constexpr size_t PRM_UPLOAD_EXIT = 480;      // u8
constexpr size_t PRM_EXTMAILER_EXIT = 481;   // u8
constexpr size_t PRM_MAXECHO = 482;          // u8, 0 stands for 10
constexpr size_t PRM_FILE_WHO_PRIV = 483;    // u8
constexpr size_t PRM_GUUCP = 484;            // net address
constexpr size_t PRM_MAKE_SECTION_KEYS = 492;  // key set
constexpr size_t PRM_LISTSYSOP_PRIV = 496;   // u8
constexpr size_t PRM_FILE_RAW_PRIV = 497;    // u8
constexpr size_t PRM_ASK_UUCP_PRIV = 498;    // u8
constexpr size_t PRM_SESSION_FLAGS = 499;    // u8
constexpr size_t PRM_MAIL_EXIT = 500;        // u8
constexpr size_t PRM_RESERVED = 501;         // 37 bytes, not interpreted

// String fields, version 18 (u16 offsets into the string area).
constexpr size_t PRM_STRINGS = 538;          // first string field
constexpr int PRM_STRING_COUNT = 129;        // offsets 538 to 794
constexpr size_t PRM_INIT_STRING = 538;
constexpr size_t PRM_DIAL_PREFIX = 540;
constexpr size_t PRM_DIAL_SUFFIX = 542;
constexpr size_t PRM_BUSY_STRING = 544;
constexpr size_t PRM_MISC_PATH = 546;
constexpr size_t PRM_SYSTEM_PATH = 548;
constexpr size_t PRM_TEMP_PATH = 550;
constexpr size_t PRM_NETINFO_PATH = 552;
constexpr size_t PRM_INBOUND_MSG_PATH = 554;
constexpr size_t PRM_INBOUND_FILE_PATH = 556;
constexpr size_t PRM_OUTBOUND_PATH = 558;
constexpr size_t PRM_PASSWORD_FILE = 560;
constexpr size_t PRM_SCHEDULE_FILE = 562;
constexpr size_t PRM_LANG_DIR = 564;
constexpr size_t PRM_SPANN_PATH = 566;
constexpr size_t PRM_SYSTEM_NAME = 568;
constexpr size_t PRM_SYSOP_NAME = 570;
constexpr size_t PRM_TIME_FORMAT = 572;
constexpr size_t PRM_DATE_FORMAT = 574;
constexpr size_t PRM_UNUSED_STRINGS_1 = 576;  // 8 fields, not interpreted
constexpr size_t PRM_LOGO_FILE = 592;
constexpr size_t PRM_WELCOME_FILE = 594;
constexpr size_t PRM_NEWUSER1_FILE = 596;
constexpr size_t PRM_NEWUSER2_FILE = 598;
constexpr size_t PRM_ROOKIE_FILE = 600;
constexpr size_t PRM_LOREHELP_FILE = 602;
constexpr size_t PRM_REPLACEHELP_FILE = 604;
constexpr size_t PRM_INQUIREHELP_FILE = 606;
constexpr size_t PRM_LOCATEHELP_FILE = 608;
constexpr size_t PRM_CONTENTSHELP_FILE = 610;
constexpr size_t PRM_EDITORHELP_FILE = 612;
constexpr size_t PRM_LEAVING_FILE = 614;
constexpr size_t PRM_RETURNING_FILE = 616;
constexpr size_t PRM_DAYLIMIT_FILE = 618;
constexpr size_t PRM_TIMEWARN_FILE = 620;
constexpr size_t PRM_TOOSLOW_FILE = 622;
constexpr size_t PRM_XFERBAUD_FILE = 624;
constexpr size_t PRM_MSGAREAS_FILE = 626;
constexpr size_t PRM_FILEAREAS_FILE = 628;
constexpr size_t PRM_FILEREQ_FILELIST = 630;
constexpr size_t PRM_FILEREQ_OKFILE = 632;
constexpr size_t PRM_FILEREQ_ABOUT = 634;
constexpr size_t PRM_QUOTE_FILE = 636;
constexpr size_t PRM_BYEBYE_FILE = 638;
constexpr size_t PRM_LOCAL_EDITOR = 640;
constexpr size_t PRM_BARRICADE_FILE = 642;
constexpr size_t PRM_STATUS_PATH = 644;
constexpr size_t PRM_MAILER_COMMAND = 646;
constexpr size_t PRM_COMMON_FILE = 648;
constexpr size_t PRM_XDWARN_FILE = 650;
constexpr size_t PRM_XTWARN_FILE = 652;
constexpr size_t PRM_XDGONE_FILE = 654;
constexpr size_t PRM_XTGONE_FILE = 656;
constexpr size_t PRM_LANGUAGE = 658;          // 12 fields: language i at 658 + 2i
constexpr int PRM_LANGUAGE_FIELDS = 12;
constexpr size_t PRM_BADECHO_PATH = 682;
constexpr size_t PRM_CONFIG_FILE = 684;
constexpr size_t PRM_MAINMENU_FILE = 686;
constexpr size_t PRM_CONFMENU_FILE = 688;
constexpr size_t PRM_SECTMENU_FILE = 690;
constexpr size_t PRM_SYSOPMENU_FILE = 692;
constexpr size_t PRM_ECHOTOSS_DIR = 694;
constexpr size_t PRM_AUTOANSWER_STRING = 696;
constexpr size_t PRM_BADPASSWORD_FILE = 698;
constexpr size_t PRM_CHARSET_NAME = 700;
constexpr size_t PRM_DOWNLOAD_FILE = 702;
constexpr size_t PRM_UPLOAD_FILE = 704;
constexpr size_t PRM_NAMEFILTER_FILE = 706;
constexpr size_t PRM_BADNAME_FILE = 708;
constexpr size_t PRM_CUSTOMMENU_FILE = 710;   // 6 fields
constexpr int PRM_CUSTOMMENU_FIELDS = 6;
constexpr size_t PRM_EXTMAILER_COMMAND = 722;
constexpr size_t PRM_MAYBENEW_FILE = 724;
constexpr size_t PRM_HISTORYMENU_FILE = 726;
constexpr size_t PRM_MYQUESTION_FILE = 728;
constexpr size_t PRM_MAKE_FILE = 730;
constexpr size_t PRM_PREDIAL = 732;           // 4 fields
constexpr int PRM_PREDIAL_FIELDS = 4;
constexpr size_t PRM_YELL_FILE = 740;
constexpr size_t PRM_MACRO_FILE = 742;
constexpr size_t PRM_UUCPLIST_FILE = 744;
constexpr size_t PRM_INTERLINE_FILE = 746;
constexpr size_t PRM_PROTOCOL = 748;          // 16 fields
constexpr int PRM_PROTOCOL_FIELDS = 16;
constexpr size_t PRM_UNUSED_STRINGS_2 = 780;  // 7 fields, not interpreted
constexpr size_t PRM_LOG_FILE = 794;

// ---- fixed record, version 17 -----------------------------------------
// Offsets below 484 match version 18; these are the ones the conversion
// reads separately or that differ.
constexpr size_t PRM17_GENERAL_FLAGS = 136;   // copied, then SHOWTIME is set
constexpr size_t PRM17_CHAT_FLAGS = 155;      // not read
constexpr size_t PRM17_CLASS_LIMITS = 196;    // 12 x class_limit, as in version 18
constexpr size_t PRM17_UNREAD_364 = 364;      // bytes 364-443, not read
constexpr size_t PRM17_LOGON_ASK = 451;       // copied, then AskCity is set
constexpr size_t PRM17_UNREAD_462 = 462;      // bytes 462-483, not read
constexpr size_t PRM17_STRINGS = 484;         // first string field
constexpr int PRM17_STRING_COUNT = 70;        // offsets 484 to 622
constexpr size_t PRM17_INIT_STRING = 484;     // 19 fields: init_string .. date_format
constexpr int PRM17_HEAD_STRINGS = 19;
constexpr size_t PRM17_PROTOCOL = 522;        // 8 fields: protocol 0-7
constexpr int PRM17_PROTOCOL_FIELDS = 8;
constexpr size_t PRM17_LOGO_FILE = 538;       // 33 fields: logo_file .. xtgone_file
constexpr int PRM17_FILE_STRINGS = 33;
constexpr size_t PRM17_LANGUAGE = 604;        // 6 fields: language 0-5
constexpr int PRM17_LANGUAGE_FIELDS = 6;
constexpr size_t PRM17_BADECHO_PATH = 616;
constexpr size_t PRM17_UNREAD_STRINGS = 618;  // 2 fields, not read
constexpr size_t PRM17_LOG_FILE = 622;
constexpr size_t PRM17_UNREAD_624 = 624;      // 1 byte, not read

// Flag bits the conversion sets.
constexpr uint8_t GENERAL_SHOWTIME = 0x10;
constexpr uint8_t LOGON_ASK_CITY = 0x08;

// ---- the parameter record ----------------------------------------------
struct Prm {
  uint8_t rec[PRM_V18_SIZE] = {};  // fixed record, current layout
  std::vector<char> area;          // string area, kept for the whole run
  // String-area offset of each string field's text, -1 when absent.
  int32_t text_at[PRM_STRING_COUNT];

  Prm() { clear_strings(); }
  void clear_strings() {
    for (int32_t& t : text_at) t = -1;
  }

  uint8_t u8(size_t off) const { return rec[off]; }
  int8_t s8(size_t off) const { return les8(rec + off); }
  uint16_t u16(size_t off) const { return le16(rec + off); }
  int16_t s16(size_t off) const { return les16(rec + off); }
  uint32_t u32(size_t off) const { return le32(rec + off); }
  const uint8_t* at(size_t off) const { return rec + off; }
  void set_u8(size_t off, uint8_t v) { rec[off] = v; }

  // The text of the string field at `off` (one of PRM_INIT_STRING ...
  // PRM_LOG_FILE), or nullptr when it is absent. The text lives in the string
  // area and may be changed in place (the control writers capitalise names).
  char* str(size_t off) {
    int32_t t = text_at[(off - PRM_STRINGS) / 2];
    return t < 0 ? nullptr : area.data() + t;
  }
  const char* str(size_t off) const {
    int32_t t = text_at[(off - PRM_STRINGS) / 2];
    return t < 0 ? nullptr : area.data() + t;
  }
  bool has(size_t off) const { return text_at[(off - PRM_STRINGS) / 2] >= 0; }
};

// Checks the heap at a numbered point of the loader; may end the program.
using HeapCheck = void (*)(int16_t checkpoint);

// The loaders. `f` is the open parameter file positioned at 0, `entry` its
// directory entry (size and stored name, which is printed). Each reads the
// whole file into *prm, closes `f`, and returns 1; on failure it prints the
// message on standard error, closes `f` and returns -1 (the caller ends the
// run with exit 1).
int read_prm_v18(FILE* f, const DosDirEntry& entry, Prm* prm);
int read_prm_v17(FILE* f, const DosDirEntry& entry, Prm* prm, HeapCheck check = nullptr);

// Turns a stored string-field offset into a string-area offset, or -1 when
// the field is absent or its text does not lie, NUL included, in the area.
// `bias` is 0 for version 18 and 1 for version 17.
int32_t prm_resolve_string(const std::vector<char>& area, uint16_t stored, uint16_t bias);

// Shared by the two loaders: reads the fixed record of `record_size` bytes
// into `record` and the string area (the rest of the file, at most
// PRM_STRING_AREA_MAX bytes) into `area`, then closes `f`. A file shorter than
// its fixed record is refused. 1, or -1 after printing the message.
int prm_read_file(FILE* f, const DosDirEntry& entry, size_t record_size, uint8_t* record,
                  std::vector<char>* area);
