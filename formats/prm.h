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
#include <iterator>
#include <vector>

#include "common/le.h"
#include "formats/field_table.h"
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
inline constexpr RecordField kClassLimitFields[] = {
    {"class_priv", 0, kU8, 1, 1},
    {"cume", 2, kU16, 2, 1},
    {"time", 4, kU16, 2, 1},
    {"file_limit", 6, kU16, 2, 1},
    {"ratio_first", 8, kU8, 1, 1},
    {"ratio_second", 9, kU8, 1, 1},
    {"logon_baud", 10, kU16, 2, 1},
    {"file_baud", 12, kU16, 2, 1},
};
constexpr size_t kClClassPriv = field_of(kClassLimitFields, "class_priv").offset;
constexpr size_t kClUnused = field_of(kClassLimitFields, "class_priv").end();  // u8, not interpreted
constexpr size_t kClCume = field_of(kClassLimitFields, "cume").offset;
constexpr size_t kClTime = field_of(kClassLimitFields, "time").offset;
constexpr size_t kClFileLimit = field_of(kClassLimitFields, "file_limit").offset;
constexpr size_t kClRatioFirst = field_of(kClassLimitFields, "ratio_first").offset;
constexpr size_t kClRatioSecond = field_of(kClassLimitFields, "ratio_second").offset;
constexpr size_t kClLogonBaud = field_of(kClassLimitFields, "logon_baud").offset;
constexpr size_t kClFileBaud = field_of(kClassLimitFields, "file_baud").offset;
constexpr size_t kClSize = 14;
constexpr int kClassLimitCount = 12;
static_assert(fields_in_order(kClassLimitFields, kClSize) && fields_end(kClassLimitFields) == kClSize,
              "class_limit fields in order");

// Function key entry: four u16 words.
constexpr size_t kFkeySize = 8;
constexpr int kFkeyCount = 10;

// ---- fixed record, version 18 (the current layout) ---------------------
// Every field in offset order; the named offsets below come from it. Bytes
// it does not cover are not interpreted.
constexpr int kPrmAddressCount = 15;

inline constexpr RecordField kPrmFields[] = {
    {"version", 0, kU8, 1, 1},
    {"task", 1, kU8, 1, 1},
    {"address", 2, kNetAddress, 8, kPrmAddressCount},
    {"video", 122, kU8, 1, 1},
    {"local_mode", 123, kU8, 1, 1},
    {"carrier_mask", 124, kU16, 2, 1},
    {"handshake_mask", 126, kU16, 2, 1},
    {"max_baud", 128, kU16, 2, 1},
    {"com_port", 130, kU16, 2, 1},
    {"multitasker", 132, kU8, 1, 1},
    {"mailer_load", 133, kU8, 1, 1},
    {"equip_flags", 134, kU8, 1, 1},
    {"log_flags", 135, kU8, 1, 1},
    {"general_flags", 136, kU8, 1, 1},
    {"matrix_flags", 137, kU8, 1, 1},
    {"echo_flags", 138, kU8, 1, 1},
    {"misc_flags", 139, kU8, 1, 1},
    {"edit_exit", 140, kU8, 1, 1},
    {"call_exit", 141, kU8, 1, 1},
    {"inbound_exit", 142, kU8, 1, 1},
    {"arcmail_exit", 143, kU8, 1, 1},
    {"toss_exit", 144, kU8, 1, 1},
    {"system_flags", 145, kU8, 1, 1},
    {"min_logon_baud", 146, kU16, 2, 1},
    {"min_nontty_baud", 148, kU16, 2, 1},
    {"file_date_format", 150, kS16, 2, 1},
    {"logon_level", 152, kU8, 1, 1},  // 255 = PreRegistered
    {"seenby_priv", 153, kU8, 1, 1},
    {"ctla_priv", 154, kU8, 1, 1},
    {"chat_flags", 155, kU8, 1, 1},
    {"ask_priv", 156, kU8, 1, 16},  // 16 x u8, by message attribute bit
    {"assume_priv", 172, kU8, 1, 16},
    {"logon_timelimit", 188, kU16, 2, 1},
    {"send_flags", 190, kU16, 2, 1},
    {"minimum_baud", 192, kU16, 2, 1},
    {"mailer_exit", 194, kU8, 1, 1},
    {"crashes", 195, kU8, 1, 1},
    {"class_limits", 196, kSubRecord, 14, kClassLimitCount, kClassLimitFields, std::size(kClassLimitFields)},
    {"fkeys", 364, kU16, 2, kFkeyCount * 4},
    {"refund", 444, kU16, 2, 1},
    {"high_message", 446, kU16, 2, 1},
    {"high_file", 448, kU16, 2, 1},
    {"secure_relog", 450, kU8, 1, 1},  // bits 0-3 Secure, 4-7 Relog
    {"logon_ask", 451, kU8, 1, 1},
    {"expire_minutes", 452, kU16, 2, 1},
    {"expire_days", 454, kS8, 1, 1},
    {"expire_priv", 455, kU8, 1, 1},
    {"language_count", 456, kS8, 1, 1},
    {"sysop_language", 457, kU8, 1, 1},
    {"user_language", 458, kU8, 1, 1},
    {"relog_exit", 459, kU8, 1, 1},
    {"monitor_width", 460, kU8, 1, 1},
    {"monitor_height", 461, kU8, 1, 1},
    {"logon_xdays", 462, kU16, 2, 1},
    {"logon_xmins", 464, kU16, 2, 1},
    {"logon_keys", 466, kU32, 4, 1},
    {"logon_section", 470, kU32, 4, 1},
    {"boss_net", 474, kS16, 2, 1},
    {"boss_node", 476, kS16, 2, 1},
    {"nopassword_priv", 478, kU8, 1, 1},
    {"local_exit", 479, kU8, 1, 1},
    {"upload_exit", 480, kU8, 1, 1},
    {"extmailer_exit", 481, kU8, 1, 1},
    {"maxecho", 482, kU8, 1, 1},  // 0 stands for 10
    {"file_who_priv", 483, kU8, 1, 1},
    {"guucp", 484, kNetAddress, 8, 1},
    {"make_section_keys", 492, kU32, 4, 1},
    {"listsysop_priv", 496, kU8, 1, 1},
    {"file_raw_priv", 497, kU8, 1, 1},
    {"ask_uucp_priv", 498, kU8, 1, 1},
    {"session_flags", 499, kU8, 1, 1},
    {"mail_exit", 500, kU8, 1, 1},
    {"init_string", 538, kPrmString, 2, 1},
    {"dial_prefix", 540, kPrmString, 2, 1},
    {"dial_suffix", 542, kPrmString, 2, 1},
    {"busy_string", 544, kPrmString, 2, 1},
    {"misc_path", 546, kPrmString, 2, 1},
    {"system_path", 548, kPrmString, 2, 1},
    {"temp_path", 550, kPrmString, 2, 1},
    {"netinfo_path", 552, kPrmString, 2, 1},
    {"inbound_msg_path", 554, kPrmString, 2, 1},
    {"inbound_file_path", 556, kPrmString, 2, 1},
    {"outbound_path", 558, kPrmString, 2, 1},
    {"password_file", 560, kPrmString, 2, 1},
    {"schedule_file", 562, kPrmString, 2, 1},
    {"lang_dir", 564, kPrmString, 2, 1},
    {"spann_path", 566, kPrmString, 2, 1},
    {"system_name", 568, kPrmString, 2, 1},
    {"sysop_name", 570, kPrmString, 2, 1},
    {"time_format", 572, kPrmString, 2, 1},
    {"date_format", 574, kPrmString, 2, 1},
    {"logo_file", 592, kPrmString, 2, 1},
    {"welcome_file", 594, kPrmString, 2, 1},
    {"newuser1_file", 596, kPrmString, 2, 1},
    {"newuser2_file", 598, kPrmString, 2, 1},
    {"rookie_file", 600, kPrmString, 2, 1},
    {"lorehelp_file", 602, kPrmString, 2, 1},
    {"replacehelp_file", 604, kPrmString, 2, 1},
    {"inquirehelp_file", 606, kPrmString, 2, 1},
    {"locatehelp_file", 608, kPrmString, 2, 1},
    {"contentshelp_file", 610, kPrmString, 2, 1},
    {"editorhelp_file", 612, kPrmString, 2, 1},
    {"leaving_file", 614, kPrmString, 2, 1},
    {"returning_file", 616, kPrmString, 2, 1},
    {"daylimit_file", 618, kPrmString, 2, 1},
    {"timewarn_file", 620, kPrmString, 2, 1},
    {"tooslow_file", 622, kPrmString, 2, 1},
    {"xferbaud_file", 624, kPrmString, 2, 1},
    {"msgareas_file", 626, kPrmString, 2, 1},
    {"fileareas_file", 628, kPrmString, 2, 1},
    {"filereq_filelist", 630, kPrmString, 2, 1},
    {"filereq_okfile", 632, kPrmString, 2, 1},
    {"filereq_about", 634, kPrmString, 2, 1},
    {"quote_file", 636, kPrmString, 2, 1},
    {"byebye_file", 638, kPrmString, 2, 1},
    {"local_editor", 640, kPrmString, 2, 1},
    {"barricade_file", 642, kPrmString, 2, 1},
    {"status_path", 644, kPrmString, 2, 1},
    {"mailer_command", 646, kPrmString, 2, 1},
    {"common_file", 648, kPrmString, 2, 1},
    {"xdwarn_file", 650, kPrmString, 2, 1},
    {"xtwarn_file", 652, kPrmString, 2, 1},
    {"xdgone_file", 654, kPrmString, 2, 1},
    {"xtgone_file", 656, kPrmString, 2, 1},
    {"language", 658, kPrmString, 2, 12},  // language i at 658 + 2i
    {"badecho_path", 682, kPrmString, 2, 1},
    {"config_file", 684, kPrmString, 2, 1},
    {"mainmenu_file", 686, kPrmString, 2, 1},
    {"confmenu_file", 688, kPrmString, 2, 1},
    {"sectmenu_file", 690, kPrmString, 2, 1},
    {"sysopmenu_file", 692, kPrmString, 2, 1},
    {"echotoss_dir", 694, kPrmString, 2, 1},
    {"autoanswer_string", 696, kPrmString, 2, 1},
    {"badpassword_file", 698, kPrmString, 2, 1},
    {"charset_name", 700, kPrmString, 2, 1},
    {"download_file", 702, kPrmString, 2, 1},
    {"upload_file", 704, kPrmString, 2, 1},
    {"namefilter_file", 706, kPrmString, 2, 1},
    {"badname_file", 708, kPrmString, 2, 1},
    {"custommenu_file", 710, kPrmString, 2, 6},
    {"extmailer_command", 722, kPrmString, 2, 1},
    {"maybenew_file", 724, kPrmString, 2, 1},
    {"historymenu_file", 726, kPrmString, 2, 1},
    {"myquestion_file", 728, kPrmString, 2, 1},
    {"make_file", 730, kPrmString, 2, 1},
    {"predial", 732, kPrmString, 2, 4},
    {"yell_file", 740, kPrmString, 2, 1},
    {"macro_file", 742, kPrmString, 2, 1},
    {"uucplist_file", 744, kPrmString, 2, 1},
    {"interline_file", 746, kPrmString, 2, 1},
    {"protocol", 748, kPrmString, 2, 16},
    {"log_file", 794, kPrmString, 2, 1},
};
static_assert(fields_in_order(kPrmFields, kPrmV18Size) && fields_end(kPrmFields) == kPrmV18Size,
              "parameter record fields in order");

constexpr size_t kPrmVersion = field_of(kPrmFields, "version").offset;
constexpr size_t kPrmTask = field_of(kPrmFields, "task").offset;
constexpr size_t kPrmAddress = field_of(kPrmFields, "address").offset;
constexpr size_t kPrmVideo = field_of(kPrmFields, "video").offset;
constexpr size_t kPrmLocalMode = field_of(kPrmFields, "local_mode").offset;
constexpr size_t kPrmCarrierMask = field_of(kPrmFields, "carrier_mask").offset;
constexpr size_t kPrmHandshakeMask = field_of(kPrmFields, "handshake_mask").offset;
constexpr size_t kPrmMaxBaud = field_of(kPrmFields, "max_baud").offset;
constexpr size_t kPrmComPort = field_of(kPrmFields, "com_port").offset;
constexpr size_t kPrmMultitasker = field_of(kPrmFields, "multitasker").offset;
constexpr size_t kPrmMailerLoad = field_of(kPrmFields, "mailer_load").offset;
constexpr size_t kPrmEquipFlags = field_of(kPrmFields, "equip_flags").offset;
constexpr size_t kPrmLogFlags = field_of(kPrmFields, "log_flags").offset;
constexpr size_t kPrmGeneralFlags = field_of(kPrmFields, "general_flags").offset;
constexpr size_t kPrmMatrixFlags = field_of(kPrmFields, "matrix_flags").offset;
constexpr size_t kPrmEchoFlags = field_of(kPrmFields, "echo_flags").offset;
constexpr size_t kPrmMiscFlags = field_of(kPrmFields, "misc_flags").offset;
constexpr size_t kPrmEditExit = field_of(kPrmFields, "edit_exit").offset;
constexpr size_t kPrmCallExit = field_of(kPrmFields, "call_exit").offset;
constexpr size_t kPrmInboundExit = field_of(kPrmFields, "inbound_exit").offset;
constexpr size_t kPrmArcmailExit = field_of(kPrmFields, "arcmail_exit").offset;
constexpr size_t kPrmTossExit = field_of(kPrmFields, "toss_exit").offset;
constexpr size_t kPrmSystemFlags = field_of(kPrmFields, "system_flags").offset;
constexpr size_t kPrmMinLogonBaud = field_of(kPrmFields, "min_logon_baud").offset;
constexpr size_t kPrmMinNonttyBaud = field_of(kPrmFields, "min_nontty_baud").offset;
constexpr size_t kPrmFileDateFormat = field_of(kPrmFields, "file_date_format").offset;
constexpr size_t kPrmLogonLevel = field_of(kPrmFields, "logon_level").offset;
constexpr size_t kPrmSeenbyPriv = field_of(kPrmFields, "seenby_priv").offset;
constexpr size_t kPrmCtlaPriv = field_of(kPrmFields, "ctla_priv").offset;
constexpr size_t kPrmChatFlags = field_of(kPrmFields, "chat_flags").offset;
constexpr size_t kPrmAskPriv = field_of(kPrmFields, "ask_priv").offset;
constexpr size_t kPrmAssumePriv = field_of(kPrmFields, "assume_priv").offset;
constexpr size_t kPrmLogonTimelimit = field_of(kPrmFields, "logon_timelimit").offset;
constexpr size_t kPrmSendFlags = field_of(kPrmFields, "send_flags").offset;
constexpr size_t kPrmMinimumBaud = field_of(kPrmFields, "minimum_baud").offset;
constexpr size_t kPrmMailerExit = field_of(kPrmFields, "mailer_exit").offset;
constexpr size_t kPrmCrashes = field_of(kPrmFields, "crashes").offset;
constexpr size_t kPrmClassLimits = field_of(kPrmFields, "class_limits").offset;
constexpr size_t kPrmFkeys = field_of(kPrmFields, "fkeys").offset;
constexpr size_t kPrmRefund = field_of(kPrmFields, "refund").offset;
constexpr size_t kPrmHighMessage = field_of(kPrmFields, "high_message").offset;
constexpr size_t kPrmHighFile = field_of(kPrmFields, "high_file").offset;
constexpr size_t kPrmSecureRelog = field_of(kPrmFields, "secure_relog").offset;
constexpr size_t kPrmLogonAsk = field_of(kPrmFields, "logon_ask").offset;
constexpr size_t kPrmExpireMinutes = field_of(kPrmFields, "expire_minutes").offset;
constexpr size_t kPrmExpireDays = field_of(kPrmFields, "expire_days").offset;
constexpr size_t kPrmExpirePriv = field_of(kPrmFields, "expire_priv").offset;
constexpr size_t kPrmLanguageCount = field_of(kPrmFields, "language_count").offset;
constexpr size_t kPrmSysopLanguage = field_of(kPrmFields, "sysop_language").offset;
constexpr size_t kPrmUserLanguage = field_of(kPrmFields, "user_language").offset;
constexpr size_t kPrmRelogExit = field_of(kPrmFields, "relog_exit").offset;
constexpr size_t kPrmMonitorWidth = field_of(kPrmFields, "monitor_width").offset;
constexpr size_t kPrmMonitorHeight = field_of(kPrmFields, "monitor_height").offset;
constexpr size_t kPrmLogonXdays = field_of(kPrmFields, "logon_xdays").offset;
constexpr size_t kPrmLogonXmins = field_of(kPrmFields, "logon_xmins").offset;
constexpr size_t kPrmLogonKeys = field_of(kPrmFields, "logon_keys").offset;
constexpr size_t kPrmLogonSection = field_of(kPrmFields, "logon_section").offset;
constexpr size_t kPrmBossNet = field_of(kPrmFields, "boss_net").offset;
constexpr size_t kPrmBossNode = field_of(kPrmFields, "boss_node").offset;
constexpr size_t kPrmNopasswordPriv = field_of(kPrmFields, "nopassword_priv").offset;
constexpr size_t kPrmLocalExit = field_of(kPrmFields, "local_exit").offset;
constexpr size_t kPrmUploadExit = field_of(kPrmFields, "upload_exit").offset;
constexpr size_t kPrmExtmailerExit = field_of(kPrmFields, "extmailer_exit").offset;
constexpr size_t kPrmMaxecho = field_of(kPrmFields, "maxecho").offset;
constexpr size_t kPrmFileWhoPriv = field_of(kPrmFields, "file_who_priv").offset;
constexpr size_t kPrmGuucp = field_of(kPrmFields, "guucp").offset;
constexpr size_t kPrmMakeSectionKeys = field_of(kPrmFields, "make_section_keys").offset;
constexpr size_t kPrmListsysopPriv = field_of(kPrmFields, "listsysop_priv").offset;
constexpr size_t kPrmFileRawPriv = field_of(kPrmFields, "file_raw_priv").offset;
constexpr size_t kPrmAskUucpPriv = field_of(kPrmFields, "ask_uucp_priv").offset;
constexpr size_t kPrmSessionFlags = field_of(kPrmFields, "session_flags").offset;
constexpr size_t kPrmMailExit = field_of(kPrmFields, "mail_exit").offset;
constexpr size_t kPrmReserved = field_of(kPrmFields, "mail_exit").end();  // 37 bytes, not interpreted

// String fields, version 18: u16 offsets into the string area, from
// init_string to the end of the record.
constexpr size_t kPrmStrings = field_of(kPrmFields, "init_string").offset;
constexpr int kPrmStringCount = int((kPrmV18Size - kPrmStrings) / 2);
constexpr size_t kPrmInitString = field_of(kPrmFields, "init_string").offset;
constexpr size_t kPrmDialPrefix = field_of(kPrmFields, "dial_prefix").offset;
constexpr size_t kPrmDialSuffix = field_of(kPrmFields, "dial_suffix").offset;
constexpr size_t kPrmBusyString = field_of(kPrmFields, "busy_string").offset;
constexpr size_t kPrmMiscPath = field_of(kPrmFields, "misc_path").offset;
constexpr size_t kPrmSystemPath = field_of(kPrmFields, "system_path").offset;
constexpr size_t kPrmTempPath = field_of(kPrmFields, "temp_path").offset;
constexpr size_t kPrmNetinfoPath = field_of(kPrmFields, "netinfo_path").offset;
constexpr size_t kPrmInboundMsgPath = field_of(kPrmFields, "inbound_msg_path").offset;
constexpr size_t kPrmInboundFilePath = field_of(kPrmFields, "inbound_file_path").offset;
constexpr size_t kPrmOutboundPath = field_of(kPrmFields, "outbound_path").offset;
constexpr size_t kPrmPasswordFile = field_of(kPrmFields, "password_file").offset;
constexpr size_t kPrmScheduleFile = field_of(kPrmFields, "schedule_file").offset;
constexpr size_t kPrmLangDir = field_of(kPrmFields, "lang_dir").offset;
constexpr size_t kPrmSpannPath = field_of(kPrmFields, "spann_path").offset;
constexpr size_t kPrmSystemName = field_of(kPrmFields, "system_name").offset;
constexpr size_t kPrmSysopName = field_of(kPrmFields, "sysop_name").offset;
constexpr size_t kPrmTimeFormat = field_of(kPrmFields, "time_format").offset;
constexpr size_t kPrmDateFormat = field_of(kPrmFields, "date_format").offset;
constexpr size_t kPrmUnusedStrings1 = field_of(kPrmFields, "date_format").end();  // 8 fields, not interpreted
constexpr size_t kPrmLogoFile = field_of(kPrmFields, "logo_file").offset;
constexpr size_t kPrmWelcomeFile = field_of(kPrmFields, "welcome_file").offset;
constexpr size_t kPrmNewuser1File = field_of(kPrmFields, "newuser1_file").offset;
constexpr size_t kPrmNewuser2File = field_of(kPrmFields, "newuser2_file").offset;
constexpr size_t kPrmRookieFile = field_of(kPrmFields, "rookie_file").offset;
constexpr size_t kPrmLorehelpFile = field_of(kPrmFields, "lorehelp_file").offset;
constexpr size_t kPrmReplacehelpFile = field_of(kPrmFields, "replacehelp_file").offset;
constexpr size_t kPrmInquirehelpFile = field_of(kPrmFields, "inquirehelp_file").offset;
constexpr size_t kPrmLocatehelpFile = field_of(kPrmFields, "locatehelp_file").offset;
constexpr size_t kPrmContentshelpFile = field_of(kPrmFields, "contentshelp_file").offset;
constexpr size_t kPrmEditorhelpFile = field_of(kPrmFields, "editorhelp_file").offset;
constexpr size_t kPrmLeavingFile = field_of(kPrmFields, "leaving_file").offset;
constexpr size_t kPrmReturningFile = field_of(kPrmFields, "returning_file").offset;
constexpr size_t kPrmDaylimitFile = field_of(kPrmFields, "daylimit_file").offset;
constexpr size_t kPrmTimewarnFile = field_of(kPrmFields, "timewarn_file").offset;
constexpr size_t kPrmTooslowFile = field_of(kPrmFields, "tooslow_file").offset;
constexpr size_t kPrmXferbaudFile = field_of(kPrmFields, "xferbaud_file").offset;
constexpr size_t kPrmMsgareasFile = field_of(kPrmFields, "msgareas_file").offset;
constexpr size_t kPrmFileareasFile = field_of(kPrmFields, "fileareas_file").offset;
constexpr size_t kPrmFilereqFilelist = field_of(kPrmFields, "filereq_filelist").offset;
constexpr size_t kPrmFilereqOkfile = field_of(kPrmFields, "filereq_okfile").offset;
constexpr size_t kPrmFilereqAbout = field_of(kPrmFields, "filereq_about").offset;
constexpr size_t kPrmQuoteFile = field_of(kPrmFields, "quote_file").offset;
constexpr size_t kPrmByebyeFile = field_of(kPrmFields, "byebye_file").offset;
constexpr size_t kPrmLocalEditor = field_of(kPrmFields, "local_editor").offset;
constexpr size_t kPrmBarricadeFile = field_of(kPrmFields, "barricade_file").offset;
constexpr size_t kPrmStatusPath = field_of(kPrmFields, "status_path").offset;
constexpr size_t kPrmMailerCommand = field_of(kPrmFields, "mailer_command").offset;
constexpr size_t kPrmCommonFile = field_of(kPrmFields, "common_file").offset;
constexpr size_t kPrmXdwarnFile = field_of(kPrmFields, "xdwarn_file").offset;
constexpr size_t kPrmXtwarnFile = field_of(kPrmFields, "xtwarn_file").offset;
constexpr size_t kPrmXdgoneFile = field_of(kPrmFields, "xdgone_file").offset;
constexpr size_t kPrmXtgoneFile = field_of(kPrmFields, "xtgone_file").offset;
constexpr size_t kPrmLanguage = field_of(kPrmFields, "language").offset;
constexpr int kPrmLanguageFields = int(field_of(kPrmFields, "language").count);
constexpr size_t kPrmBadechoPath = field_of(kPrmFields, "badecho_path").offset;
constexpr size_t kPrmConfigFile = field_of(kPrmFields, "config_file").offset;
constexpr size_t kPrmMainmenuFile = field_of(kPrmFields, "mainmenu_file").offset;
constexpr size_t kPrmConfmenuFile = field_of(kPrmFields, "confmenu_file").offset;
constexpr size_t kPrmSectmenuFile = field_of(kPrmFields, "sectmenu_file").offset;
constexpr size_t kPrmSysopmenuFile = field_of(kPrmFields, "sysopmenu_file").offset;
constexpr size_t kPrmEchotossDir = field_of(kPrmFields, "echotoss_dir").offset;
constexpr size_t kPrmAutoanswerString = field_of(kPrmFields, "autoanswer_string").offset;
constexpr size_t kPrmBadpasswordFile = field_of(kPrmFields, "badpassword_file").offset;
constexpr size_t kPrmCharsetName = field_of(kPrmFields, "charset_name").offset;
constexpr size_t kPrmDownloadFile = field_of(kPrmFields, "download_file").offset;
constexpr size_t kPrmUploadFile = field_of(kPrmFields, "upload_file").offset;
constexpr size_t kPrmNamefilterFile = field_of(kPrmFields, "namefilter_file").offset;
constexpr size_t kPrmBadnameFile = field_of(kPrmFields, "badname_file").offset;
constexpr size_t kPrmCustommenuFile = field_of(kPrmFields, "custommenu_file").offset;
constexpr int kPrmCustommenuFields = int(field_of(kPrmFields, "custommenu_file").count);
constexpr size_t kPrmExtmailerCommand = field_of(kPrmFields, "extmailer_command").offset;
constexpr size_t kPrmMaybenewFile = field_of(kPrmFields, "maybenew_file").offset;
constexpr size_t kPrmHistorymenuFile = field_of(kPrmFields, "historymenu_file").offset;
constexpr size_t kPrmMyquestionFile = field_of(kPrmFields, "myquestion_file").offset;
constexpr size_t kPrmMakeFile = field_of(kPrmFields, "make_file").offset;
constexpr size_t kPrmPredial = field_of(kPrmFields, "predial").offset;
constexpr int kPrmPredialFields = int(field_of(kPrmFields, "predial").count);
constexpr size_t kPrmYellFile = field_of(kPrmFields, "yell_file").offset;
constexpr size_t kPrmMacroFile = field_of(kPrmFields, "macro_file").offset;
constexpr size_t kPrmUucplistFile = field_of(kPrmFields, "uucplist_file").offset;
constexpr size_t kPrmInterlineFile = field_of(kPrmFields, "interline_file").offset;
constexpr size_t kPrmProtocol = field_of(kPrmFields, "protocol").offset;
constexpr int kPrmProtocolFields = int(field_of(kPrmFields, "protocol").count);
constexpr size_t kPrmUnusedStrings2 = field_of(kPrmFields, "protocol").end();  // 7 fields, not interpreted
constexpr size_t kPrmLogFile = field_of(kPrmFields, "log_file").offset;

// ---- fixed record, version 17 -----------------------------------------
// Offsets below 484 match version 18; these are the ones the conversion
// reads separately or that differ.
constexpr size_t kPrm17GeneralFlags = kPrmGeneralFlags;  // copied, then SHOWTIME is set
constexpr size_t kPrm17ChatFlags = kPrmChatFlags;        // not read
constexpr size_t kPrm17ClassLimits = kPrmClassLimits;    // 12 x class_limit, as in version 18
constexpr size_t kPrm17Unread364 = kPrmFkeys;            // bytes 364-443, not read
constexpr size_t kPrm17LogonAsk = kPrmLogonAsk;          // copied, then AskCity is set
constexpr size_t kPrm17Unread462 = kPrmLogonXdays;       // bytes 462-483, not read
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
// message, closes `f` and returns -1 (the caller ends the run with exit 1).
// What they print goes to `said`: standard error, or nowhere (nullptr) for
// a caller that reports in its own words.
int read_prm_v18(FILE* f, const DosDirEntry& entry, Prm* prm, FILE* said = stderr);
int read_prm_v17(FILE* f, const DosDirEntry& entry, Prm* prm, HeapCheck check = nullptr, FILE* said = stderr);

// Turns a stored string-field offset into a string-area offset, or -1 when
// the field is absent or its text does not lie, NUL included, in the area.
// `bias` is 0 for version 18 and 1 for version 17.
int32_t prm_resolve_string(const std::vector<char>& area, uint16_t stored, uint16_t bias);

// Shared by the two loaders: reads the fixed record of `record_size` bytes
// into `record` and the string area (the rest of the file, at most
// kPrmStringAreaMax bytes) into `area`, then closes `f`. A file shorter than
// its fixed record is refused. 1, or -1 after printing the message to
// `said` (nowhere when nullptr).
int prm_read_file(FILE* f, const DosDirEntry& entry, size_t record_size, uint8_t* record,
                  std::vector<char>* area, FILE* said);
// A loader's line to `said`, or nowhere when it is nullptr.
void prm_say(FILE* said, const char* format, ...) __attribute__((format(printf, 2, 3)));
