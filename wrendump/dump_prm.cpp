// The parameter file, both versions, through the loaders of formats/prm.h:
// a version-17 file is shown as its loader converts it, in the current
// layout, with "version" 17.
#include <iterator>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

constexpr Field kClassLimit[] = {
    {"class_priv", CL_CLASS_PRIV, kU8, 1, 1},       {"cume", CL_CUME, kU16, 2, 1},
    {"time", CL_TIME, kU16, 2, 1},                  {"file_limit", CL_FILE_LIMIT, kU16, 2, 1},
    {"ratio_first", CL_RATIO_FIRST, kU8, 1, 1},     {"ratio_second", CL_RATIO_SECOND, kU8, 1, 1},
    {"logon_baud", CL_LOGON_BAUD, kU16, 2, 1},      {"file_baud", CL_FILE_BAUD, kU16, 2, 1},
};

// The record in the current layout, in offset order.
constexpr Field kPrmFields[] = {
    {"version", PRM_VERSION, kU8, 1, 1},
    {"task", PRM_TASK, kU8, 1, 1},
    {"address", PRM_ADDRESS, kNetAddress, NA_SIZE, PRM_ADDRESS_COUNT},
    {"video", PRM_VIDEO, kU8, 1, 1},
    {"local_mode", PRM_LOCAL_MODE, kU8, 1, 1},
    {"carrier_mask", PRM_CARRIER_MASK, kU16, 2, 1},
    {"handshake_mask", PRM_HANDSHAKE_MASK, kU16, 2, 1},
    {"max_baud", PRM_MAX_BAUD, kU16, 2, 1},
    {"com_port", PRM_COM_PORT, kU16, 2, 1},
    {"multitasker", PRM_MULTITASKER, kU8, 1, 1},
    {"mailer_load", PRM_MAILER_LOAD, kU8, 1, 1},
    {"equip_flags", PRM_EQUIP_FLAGS, kU8, 1, 1},
    {"log_flags", PRM_LOG_FLAGS, kU8, 1, 1},
    {"general_flags", PRM_GENERAL_FLAGS, kU8, 1, 1},
    {"matrix_flags", PRM_MATRIX_FLAGS, kU8, 1, 1},
    {"echo_flags", PRM_ECHO_FLAGS, kU8, 1, 1},
    {"misc_flags", PRM_MISC_FLAGS, kU8, 1, 1},
    {"edit_exit", PRM_EDIT_EXIT, kU8, 1, 1},
    {"call_exit", PRM_CALL_EXIT, kU8, 1, 1},
    {"inbound_exit", PRM_INBOUND_EXIT, kU8, 1, 1},
    {"arcmail_exit", PRM_ARCMAIL_EXIT, kU8, 1, 1},
    {"toss_exit", PRM_TOSS_EXIT, kU8, 1, 1},
    {"system_flags", PRM_SYSTEM_FLAGS, kU8, 1, 1},
    {"min_logon_baud", PRM_MIN_LOGON_BAUD, kU16, 2, 1},
    {"min_nontty_baud", PRM_MIN_NONTTY_BAUD, kU16, 2, 1},
    {"file_date_format", PRM_FILE_DATE_FORMAT, kS16, 2, 1},
    {"logon_level", PRM_LOGON_LEVEL, kU8, 1, 1},
    {"seenby_priv", PRM_SEENBY_PRIV, kU8, 1, 1},
    {"ctla_priv", PRM_CTLA_PRIV, kU8, 1, 1},
    {"chat_flags", PRM_CHAT_FLAGS, kU8, 1, 1},
    {"ask_priv", PRM_ASK_PRIV, kU8, 1, 16},
    {"assume_priv", PRM_ASSUME_PRIV, kU8, 1, 16},
    {"logon_timelimit", PRM_LOGON_TIMELIMIT, kU16, 2, 1},
    {"send_flags", PRM_SEND_FLAGS, kU16, 2, 1},
    {"minimum_baud", PRM_MINIMUM_BAUD, kU16, 2, 1},
    {"mailer_exit", PRM_MAILER_EXIT, kU8, 1, 1},
    {"crashes", PRM_CRASHES, kU8, 1, 1},
    {"class_limits", PRM_CLASS_LIMITS, kRecord, CL_SIZE, CLASS_LIMIT_COUNT, kClassLimit, std::size(kClassLimit)},
    {"fkeys", PRM_FKEYS, kU16, 2, FKEY_COUNT * 4},
    {"refund", PRM_REFUND, kU16, 2, 1},
    {"high_message", PRM_HIGH_MESSAGE, kU16, 2, 1},
    {"high_file", PRM_HIGH_FILE, kU16, 2, 1},
    {"secure_relog", PRM_SECURE_RELOG, kU8, 1, 1},
    {"logon_ask", PRM_LOGON_ASK, kU8, 1, 1},
    {"expire_minutes", PRM_EXPIRE_MINUTES, kU16, 2, 1},
    {"expire_days", PRM_EXPIRE_DAYS, kS8, 1, 1},
    {"expire_priv", PRM_EXPIRE_PRIV, kU8, 1, 1},
    {"language_count", PRM_LANGUAGE_COUNT, kS8, 1, 1},
    {"sysop_language", PRM_SYSOP_LANGUAGE, kU8, 1, 1},
    {"user_language", PRM_USER_LANGUAGE, kU8, 1, 1},
    {"relog_exit", PRM_RELOG_EXIT, kU8, 1, 1},
    {"monitor_width", PRM_MONITOR_WIDTH, kU8, 1, 1},
    {"monitor_height", PRM_MONITOR_HEIGHT, kU8, 1, 1},
    {"logon_xdays", PRM_LOGON_XDAYS, kU16, 2, 1},
    {"logon_xmins", PRM_LOGON_XMINS, kU16, 2, 1},
    {"logon_keys", PRM_LOGON_KEYS, kU32, 4, 1},
    {"logon_section", PRM_LOGON_SECTION, kU32, 4, 1},
    {"boss_net", PRM_BOSS_NET, kS16, 2, 1},
    {"boss_node", PRM_BOSS_NODE, kS16, 2, 1},
    {"nopassword_priv", PRM_NOPASSWORD_PRIV, kU8, 1, 1},
    {"local_exit", PRM_LOCAL_EXIT, kU8, 1, 1},
    {"upload_exit", PRM_UPLOAD_EXIT, kU8, 1, 1},
    {"extmailer_exit", PRM_EXTMAILER_EXIT, kU8, 1, 1},
    {"maxecho", PRM_MAXECHO, kU8, 1, 1},
    {"file_who_priv", PRM_FILE_WHO_PRIV, kU8, 1, 1},
    {"guucp", PRM_GUUCP, kNetAddress, NA_SIZE, 1},
    {"make_section_keys", PRM_MAKE_SECTION_KEYS, kU32, 4, 1},
    {"listsysop_priv", PRM_LISTSYSOP_PRIV, kU8, 1, 1},
    {"file_raw_priv", PRM_FILE_RAW_PRIV, kU8, 1, 1},
    {"ask_uucp_priv", PRM_ASK_UUCP_PRIV, kU8, 1, 1},
    {"session_flags", PRM_SESSION_FLAGS, kU8, 1, 1},
    {"mail_exit", PRM_MAIL_EXIT, kU8, 1, 1},
    {"init_string", PRM_INIT_STRING, kPrmString, 2, 1},
    {"dial_prefix", PRM_DIAL_PREFIX, kPrmString, 2, 1},
    {"dial_suffix", PRM_DIAL_SUFFIX, kPrmString, 2, 1},
    {"busy_string", PRM_BUSY_STRING, kPrmString, 2, 1},
    {"misc_path", PRM_MISC_PATH, kPrmString, 2, 1},
    {"system_path", PRM_SYSTEM_PATH, kPrmString, 2, 1},
    {"temp_path", PRM_TEMP_PATH, kPrmString, 2, 1},
    {"netinfo_path", PRM_NETINFO_PATH, kPrmString, 2, 1},
    {"inbound_msg_path", PRM_INBOUND_MSG_PATH, kPrmString, 2, 1},
    {"inbound_file_path", PRM_INBOUND_FILE_PATH, kPrmString, 2, 1},
    {"outbound_path", PRM_OUTBOUND_PATH, kPrmString, 2, 1},
    {"password_file", PRM_PASSWORD_FILE, kPrmString, 2, 1},
    {"schedule_file", PRM_SCHEDULE_FILE, kPrmString, 2, 1},
    {"lang_dir", PRM_LANG_DIR, kPrmString, 2, 1},
    {"spann_path", PRM_SPANN_PATH, kPrmString, 2, 1},
    {"system_name", PRM_SYSTEM_NAME, kPrmString, 2, 1},
    {"sysop_name", PRM_SYSOP_NAME, kPrmString, 2, 1},
    {"time_format", PRM_TIME_FORMAT, kPrmString, 2, 1},
    {"date_format", PRM_DATE_FORMAT, kPrmString, 2, 1},
    {"logo_file", PRM_LOGO_FILE, kPrmString, 2, 1},
    {"welcome_file", PRM_WELCOME_FILE, kPrmString, 2, 1},
    {"newuser1_file", PRM_NEWUSER1_FILE, kPrmString, 2, 1},
    {"newuser2_file", PRM_NEWUSER2_FILE, kPrmString, 2, 1},
    {"rookie_file", PRM_ROOKIE_FILE, kPrmString, 2, 1},
    {"lorehelp_file", PRM_LOREHELP_FILE, kPrmString, 2, 1},
    {"replacehelp_file", PRM_REPLACEHELP_FILE, kPrmString, 2, 1},
    {"inquirehelp_file", PRM_INQUIREHELP_FILE, kPrmString, 2, 1},
    {"locatehelp_file", PRM_LOCATEHELP_FILE, kPrmString, 2, 1},
    {"contentshelp_file", PRM_CONTENTSHELP_FILE, kPrmString, 2, 1},
    {"editorhelp_file", PRM_EDITORHELP_FILE, kPrmString, 2, 1},
    {"leaving_file", PRM_LEAVING_FILE, kPrmString, 2, 1},
    {"returning_file", PRM_RETURNING_FILE, kPrmString, 2, 1},
    {"daylimit_file", PRM_DAYLIMIT_FILE, kPrmString, 2, 1},
    {"timewarn_file", PRM_TIMEWARN_FILE, kPrmString, 2, 1},
    {"tooslow_file", PRM_TOOSLOW_FILE, kPrmString, 2, 1},
    {"xferbaud_file", PRM_XFERBAUD_FILE, kPrmString, 2, 1},
    {"msgareas_file", PRM_MSGAREAS_FILE, kPrmString, 2, 1},
    {"fileareas_file", PRM_FILEAREAS_FILE, kPrmString, 2, 1},
    {"filereq_filelist", PRM_FILEREQ_FILELIST, kPrmString, 2, 1},
    {"filereq_okfile", PRM_FILEREQ_OKFILE, kPrmString, 2, 1},
    {"filereq_about", PRM_FILEREQ_ABOUT, kPrmString, 2, 1},
    {"quote_file", PRM_QUOTE_FILE, kPrmString, 2, 1},
    {"byebye_file", PRM_BYEBYE_FILE, kPrmString, 2, 1},
    {"local_editor", PRM_LOCAL_EDITOR, kPrmString, 2, 1},
    {"barricade_file", PRM_BARRICADE_FILE, kPrmString, 2, 1},
    {"status_path", PRM_STATUS_PATH, kPrmString, 2, 1},
    {"mailer_command", PRM_MAILER_COMMAND, kPrmString, 2, 1},
    {"common_file", PRM_COMMON_FILE, kPrmString, 2, 1},
    {"xdwarn_file", PRM_XDWARN_FILE, kPrmString, 2, 1},
    {"xtwarn_file", PRM_XTWARN_FILE, kPrmString, 2, 1},
    {"xdgone_file", PRM_XDGONE_FILE, kPrmString, 2, 1},
    {"xtgone_file", PRM_XTGONE_FILE, kPrmString, 2, 1},
    {"language", PRM_LANGUAGE, kPrmString, 2, 12},
    {"badecho_path", PRM_BADECHO_PATH, kPrmString, 2, 1},
    {"config_file", PRM_CONFIG_FILE, kPrmString, 2, 1},
    {"mainmenu_file", PRM_MAINMENU_FILE, kPrmString, 2, 1},
    {"confmenu_file", PRM_CONFMENU_FILE, kPrmString, 2, 1},
    {"sectmenu_file", PRM_SECTMENU_FILE, kPrmString, 2, 1},
    {"sysopmenu_file", PRM_SYSOPMENU_FILE, kPrmString, 2, 1},
    {"echotoss_dir", PRM_ECHOTOSS_DIR, kPrmString, 2, 1},
    {"autoanswer_string", PRM_AUTOANSWER_STRING, kPrmString, 2, 1},
    {"badpassword_file", PRM_BADPASSWORD_FILE, kPrmString, 2, 1},
    {"charset_name", PRM_CHARSET_NAME, kPrmString, 2, 1},
    {"download_file", PRM_DOWNLOAD_FILE, kPrmString, 2, 1},
    {"upload_file", PRM_UPLOAD_FILE, kPrmString, 2, 1},
    {"namefilter_file", PRM_NAMEFILTER_FILE, kPrmString, 2, 1},
    {"badname_file", PRM_BADNAME_FILE, kPrmString, 2, 1},
    {"custommenu_file", PRM_CUSTOMMENU_FILE, kPrmString, 2, 6},
    {"extmailer_command", PRM_EXTMAILER_COMMAND, kPrmString, 2, 1},
    {"maybenew_file", PRM_MAYBENEW_FILE, kPrmString, 2, 1},
    {"historymenu_file", PRM_HISTORYMENU_FILE, kPrmString, 2, 1},
    {"myquestion_file", PRM_MYQUESTION_FILE, kPrmString, 2, 1},
    {"make_file", PRM_MAKE_FILE, kPrmString, 2, 1},
    {"predial", PRM_PREDIAL, kPrmString, 2, 4},
    {"yell_file", PRM_YELL_FILE, kPrmString, 2, 1},
    {"macro_file", PRM_MACRO_FILE, kPrmString, 2, 1},
    {"uucplist_file", PRM_UUCPLIST_FILE, kPrmString, 2, 1},
    {"interline_file", PRM_INTERLINE_FILE, kPrmString, 2, 1},
    {"protocol", PRM_PROTOCOL, kPrmString, 2, 16},
    {"log_file", PRM_LOG_FILE, kPrmString, 2, 1},
};

}  // namespace

int dump_prm(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size);
  if (!f) return kDumpUnreadable;
  uint8_t version = 0;
  const bool have_version = dos_fread(&version, 1, 1, f) == 1 && dos_fseek(f, 0, SEEK_SET) == 0;
  if (!have_version || (version != PRM_VERSION_18 && version != PRM_VERSION_17)) {
    dos_fclose(f);
    return emit_error(path, 0, have_version ? "version byte " + std::to_string(version) + ", neither 17 nor 18"
                                            : "no version byte");
  }
  DosDirEntry entry;
  entry.name = path;
  entry.size = size;
  Prm prm;
  // The loaders close the file; on failure they say why on standard error.
  std::fflush(stdout);
  const int loaded = version == PRM_VERSION_18 ? read_prm_v18(f, entry, &prm) : read_prm_v17(f, entry, &prm);
  if (loaded != 1) return emit_error(path, 0, "the parameter file cannot be loaded");
  Json obj = record_head(path, "prm", 0);
  obj["layout"] = version == PRM_VERSION_18 ? "version 18" : "version 17, in the current layout";
  put_fields(&obj, prm.rec, 0, PRM_V18_SIZE, kPrmFields, std::size(kPrmFields), &prm);
  obj["string_area_size"] = prm.area.size();
  emit(obj);
  return kDumpWhole;
}
