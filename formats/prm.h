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
constexpr size_t kPrmV18Size = 796;        // fixed record, version 18
constexpr size_t kPrmV17Size = 625;        // fixed record, version 17
constexpr size_t kPrmStringAreaMax = 65536;  // u16 offsets reach no further
constexpr uint8_t kPrmVersion18 = 18;
constexpr uint8_t kPrmVersion17 = 17;

// ---- element types -----------------------------------------------------
// Net address: zone, net, node, point, four s16.
constexpr size_t kNaZone = 0, kNaNet = 2, kNaNode = 4, kNaPoint = 6, kNaSize = 8;

// class_limit, one per privilege class.
constexpr size_t kClClassPriv = 0;    // u8
constexpr size_t kClUnused = 1;        // u8, not interpreted
constexpr size_t kClCume = 2;          // u16
constexpr size_t kClTime = 4;          // u16
constexpr size_t kClFileLimit = 6;    // u16
constexpr size_t kClRatioFirst = 8;   // u8
constexpr size_t kClRatioSecond = 9;  // u8
constexpr size_t kClLogonBaud = 10;   // u16
constexpr size_t kClFileBaud = 12;    // u16
constexpr size_t kClSize = 14;
constexpr int kClassLimitCount = 12;

// Function key entry: four u16 words.
constexpr size_t kFkeySize = 8;
constexpr int kFkeyCount = 10;

// ---- fixed record, version 18 (the current layout) ---------------------
constexpr size_t kPrmVersion = 0;            // u8
constexpr size_t kPrmTask = 1;               // u8
constexpr size_t kPrmAddress = 2;            // 15 net addresses
constexpr int kPrmAddressCount = 15;
constexpr size_t kPrmVideo = 122;            // u8
constexpr size_t kPrmLocalMode = 123;       // u8
constexpr size_t kPrmCarrierMask = 124;     // u16
constexpr size_t kPrmHandshakeMask = 126;   // u16
constexpr size_t kPrmMaxBaud = 128;         // u16
constexpr size_t kPrmComPort = 130;         // u16
constexpr size_t kPrmMultitasker = 132;      // u8
constexpr size_t kPrmMailerLoad = 133;      // u8
constexpr size_t kPrmEquipFlags = 134;      // u8
constexpr size_t kPrmLogFlags = 135;        // u8
constexpr size_t kPrmGeneralFlags = 136;    // u8
constexpr size_t kPrmMatrixFlags = 137;     // u8
constexpr size_t kPrmEchoFlags = 138;       // u8
constexpr size_t kPrmMiscFlags = 139;       // u8
constexpr size_t kPrmEditExit = 140;        // u8
constexpr size_t kPrmCallExit = 141;        // u8
constexpr size_t kPrmInboundExit = 142;     // u8
constexpr size_t kPrmArcmailExit = 143;     // u8
constexpr size_t kPrmTossExit = 144;        // u8
constexpr size_t kPrmSystemFlags = 145;     // u8
constexpr size_t kPrmMinLogonBaud = 146;   // u16
constexpr size_t kPrmMinNonttyBaud = 148;  // u16
constexpr size_t kPrmFileDateFormat = 150; // s16
constexpr size_t kPrmLogonLevel = 152;      // u8, 255 = PreRegistered
constexpr size_t kPrmSeenbyPriv = 153;      // u8
constexpr size_t kPrmCtlaPriv = 154;        // u8
constexpr size_t kPrmChatFlags = 155;       // u8
constexpr size_t kPrmAskPriv = 156;         // 16 x u8, by message attribute bit
constexpr size_t kPrmAssumePriv = 172;      // 16 x u8
constexpr size_t kPrmLogonTimelimit = 188;  // u16
constexpr size_t kPrmSendFlags = 190;       // u16
constexpr size_t kPrmMinimumBaud = 192;     // u16
constexpr size_t kPrmMailerExit = 194;      // u8
constexpr size_t kPrmCrashes = 195;          // u8
constexpr size_t kPrmClassLimits = 196;     // 12 x class_limit
constexpr size_t kPrmFkeys = 364;            // 10 x function key entry
constexpr size_t kPrmRefund = 444;           // u16
constexpr size_t kPrmHighMessage = 446;     // u16
constexpr size_t kPrmHighFile = 448;        // u16
constexpr size_t kPrmSecureRelog = 450;     // u8: bits 0-3 Secure, 4-7 Relog
constexpr size_t kPrmLogonAsk = 451;        // u8
constexpr size_t kPrmExpireMinutes = 452;   // u16
constexpr size_t kPrmExpireDays = 454;      // s8
constexpr size_t kPrmExpirePriv = 455;      // u8
constexpr size_t kPrmLanguageCount = 456;   // s8
constexpr size_t kPrmSysopLanguage = 457;   // u8
constexpr size_t kPrmUserLanguage = 458;    // u8
constexpr size_t kPrmRelogExit = 459;       // u8
constexpr size_t kPrmMonitorWidth = 460;    // u8
constexpr size_t kPrmMonitorHeight = 461;   // u8
constexpr size_t kPrmLogonXdays = 462;      // u16
constexpr size_t kPrmLogonXmins = 464;      // u16
constexpr size_t kPrmLogonKeys = 466;       // key set (u32)
constexpr size_t kPrmLogonSection = 470;    // key set
constexpr size_t kPrmBossNet = 474;         // s16
constexpr size_t kPrmBossNode = 476;        // s16
constexpr size_t kPrmNopasswordPriv = 478;  // u8
constexpr size_t kPrmLocalExit = 479;       // u8
constexpr size_t kPrmUploadExit = 480;      // u8
constexpr size_t kPrmExtmailerExit = 481;   // u8
constexpr size_t kPrmMaxecho = 482;          // u8, 0 stands for 10
constexpr size_t kPrmFileWhoPriv = 483;    // u8
constexpr size_t kPrmGuucp = 484;            // net address
constexpr size_t kPrmMakeSectionKeys = 492;  // key set
constexpr size_t kPrmListsysopPriv = 496;   // u8
constexpr size_t kPrmFileRawPriv = 497;    // u8
constexpr size_t kPrmAskUucpPriv = 498;    // u8
constexpr size_t kPrmSessionFlags = 499;    // u8
constexpr size_t kPrmMailExit = 500;        // u8
constexpr size_t kPrmReserved = 501;         // 37 bytes, not interpreted

// String fields, version 18 (u16 offsets into the string area).
constexpr size_t kPrmStrings = 538;          // first string field
constexpr int kPrmStringCount = 129;        // offsets 538 to 794
constexpr size_t kPrmInitString = 538;
constexpr size_t kPrmDialPrefix = 540;
constexpr size_t kPrmDialSuffix = 542;
constexpr size_t kPrmBusyString = 544;
constexpr size_t kPrmMiscPath = 546;
constexpr size_t kPrmSystemPath = 548;
constexpr size_t kPrmTempPath = 550;
constexpr size_t kPrmNetinfoPath = 552;
constexpr size_t kPrmInboundMsgPath = 554;
constexpr size_t kPrmInboundFilePath = 556;
constexpr size_t kPrmOutboundPath = 558;
constexpr size_t kPrmPasswordFile = 560;
constexpr size_t kPrmScheduleFile = 562;
constexpr size_t kPrmLangDir = 564;
constexpr size_t kPrmSpannPath = 566;
constexpr size_t kPrmSystemName = 568;
constexpr size_t kPrmSysopName = 570;
constexpr size_t kPrmTimeFormat = 572;
constexpr size_t kPrmDateFormat = 574;
constexpr size_t kPrmUnusedStrings1 = 576;  // 8 fields, not interpreted
constexpr size_t kPrmLogoFile = 592;
constexpr size_t kPrmWelcomeFile = 594;
constexpr size_t kPrmNewuser1File = 596;
constexpr size_t kPrmNewuser2File = 598;
constexpr size_t kPrmRookieFile = 600;
constexpr size_t kPrmLorehelpFile = 602;
constexpr size_t kPrmReplacehelpFile = 604;
constexpr size_t kPrmInquirehelpFile = 606;
constexpr size_t kPrmLocatehelpFile = 608;
constexpr size_t kPrmContentshelpFile = 610;
constexpr size_t kPrmEditorhelpFile = 612;
constexpr size_t kPrmLeavingFile = 614;
constexpr size_t kPrmReturningFile = 616;
constexpr size_t kPrmDaylimitFile = 618;
constexpr size_t kPrmTimewarnFile = 620;
constexpr size_t kPrmTooslowFile = 622;
constexpr size_t kPrmXferbaudFile = 624;
constexpr size_t kPrmMsgareasFile = 626;
constexpr size_t kPrmFileareasFile = 628;
constexpr size_t kPrmFilereqFilelist = 630;
constexpr size_t kPrmFilereqOkfile = 632;
constexpr size_t kPrmFilereqAbout = 634;
constexpr size_t kPrmQuoteFile = 636;
constexpr size_t kPrmByebyeFile = 638;
constexpr size_t kPrmLocalEditor = 640;
constexpr size_t kPrmBarricadeFile = 642;
constexpr size_t kPrmStatusPath = 644;
constexpr size_t kPrmMailerCommand = 646;
constexpr size_t kPrmCommonFile = 648;
constexpr size_t kPrmXdwarnFile = 650;
constexpr size_t kPrmXtwarnFile = 652;
constexpr size_t kPrmXdgoneFile = 654;
constexpr size_t kPrmXtgoneFile = 656;
constexpr size_t kPrmLanguage = 658;          // 12 fields: language i at 658 + 2i
constexpr int kPrmLanguageFields = 12;
constexpr size_t kPrmBadechoPath = 682;
constexpr size_t kPrmConfigFile = 684;
constexpr size_t kPrmMainmenuFile = 686;
constexpr size_t kPrmConfmenuFile = 688;
constexpr size_t kPrmSectmenuFile = 690;
constexpr size_t kPrmSysopmenuFile = 692;
constexpr size_t kPrmEchotossDir = 694;
constexpr size_t kPrmAutoanswerString = 696;
constexpr size_t kPrmBadpasswordFile = 698;
constexpr size_t kPrmCharsetName = 700;
constexpr size_t kPrmDownloadFile = 702;
constexpr size_t kPrmUploadFile = 704;
constexpr size_t kPrmNamefilterFile = 706;
constexpr size_t kPrmBadnameFile = 708;
constexpr size_t kPrmCustommenuFile = 710;   // 6 fields
constexpr int kPrmCustommenuFields = 6;
constexpr size_t kPrmExtmailerCommand = 722;
constexpr size_t kPrmMaybenewFile = 724;
constexpr size_t kPrmHistorymenuFile = 726;
constexpr size_t kPrmMyquestionFile = 728;
constexpr size_t kPrmMakeFile = 730;
constexpr size_t kPrmPredial = 732;           // 4 fields
constexpr int kPrmPredialFields = 4;
constexpr size_t kPrmYellFile = 740;
constexpr size_t kPrmMacroFile = 742;
constexpr size_t kPrmUucplistFile = 744;
constexpr size_t kPrmInterlineFile = 746;
constexpr size_t kPrmProtocol = 748;          // 16 fields
constexpr int kPrmProtocolFields = 16;
constexpr size_t kPrmUnusedStrings2 = 780;  // 7 fields, not interpreted
constexpr size_t kPrmLogFile = 794;

// ---- fixed record, version 17 -----------------------------------------
// Offsets below 484 match version 18; these are the ones the conversion
// reads separately or that differ.
constexpr size_t kPrm17GeneralFlags = 136;   // copied, then SHOWTIME is set
constexpr size_t kPrm17ChatFlags = 155;      // not read
constexpr size_t kPrm17ClassLimits = 196;    // 12 x class_limit, as in version 18
constexpr size_t kPrm17Unread364 = 364;      // bytes 364-443, not read
constexpr size_t kPrm17LogonAsk = 451;       // copied, then AskCity is set
constexpr size_t kPrm17Unread462 = 462;      // bytes 462-483, not read
constexpr size_t kPrm17Strings = 484;         // first string field
constexpr int kPrm17StringCount = 70;        // offsets 484 to 622
constexpr size_t kPrm17InitString = 484;     // 19 fields: init_string .. date_format
constexpr int kPrm17HeadStrings = 19;
constexpr size_t kPrm17Protocol = 522;        // 8 fields: protocol 0-7
constexpr int kPrm17ProtocolFields = 8;
constexpr size_t kPrm17LogoFile = 538;       // 33 fields: logo_file .. xtgone_file
constexpr int kPrm17FileStrings = 33;
constexpr size_t kPrm17Language = 604;        // 6 fields: language 0-5
constexpr int kPrm17LanguageFields = 6;
constexpr size_t kPrm17BadechoPath = 616;
constexpr size_t kPrm17UnreadStrings = 618;  // 2 fields, not read
constexpr size_t kPrm17LogFile = 622;
constexpr size_t kPrm17Unread624 = 624;      // 1 byte, not read

// Flag bits the conversion sets.
constexpr uint8_t kGeneralShowtime = 0x10;
constexpr uint8_t kLogonAskCity = 0x08;

// ---- the parameter record ----------------------------------------------
struct Prm {
  uint8_t rec[kPrmV18Size] = {};  // fixed record, current layout
  std::vector<char> area;          // string area, kept for the whole run
  // String-area offset of each string field's text, -1 when absent.
  int32_t text_at[kPrmStringCount];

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

  // The text of the string field at `off` (one of kPrmInitString ...
  // kPrmLogFile), or nullptr when it is absent. The text lives in the string
  // area and may be changed in place (the control writers capitalise names).
  char* str(size_t off) {
    int32_t t = text_at[(off - kPrmStrings) / 2];
    return t < 0 ? nullptr : area.data() + t;
  }
  const char* str(size_t off) const {
    int32_t t = text_at[(off - kPrmStrings) / 2];
    return t < 0 ? nullptr : area.data() + t;
  }
  bool has(size_t off) const { return text_at[(off - kPrmStrings) / 2] >= 0; }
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
// kPrmStringAreaMax bytes) into `area`, then closes `f`. A file shorter than
// its fixed record is refused. 1, or -1 after printing the message.
int prm_read_file(FILE* f, const DosDirEntry& entry, size_t record_size, uint8_t* record,
                  std::vector<char>* area);
