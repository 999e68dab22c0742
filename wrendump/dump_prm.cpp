// The parameter file, both versions, through the loaders of formats/prm.h:
// a version-17 file is shown as its loader converts it, in the current
// layout, with "version" 17.
#include <cerrno>
#include <iterator>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

// Dumps the parameter file as a single JSON object. dump_prm looks at the first byte to choose a
// loader, rewinds, and lets that loader fill a Prm, which holds the fixed record and the area for
// its strings. Both loaders leave the record in the same layout, so one table, kPrmFields, serves
// both versions. This smaller table describes one element of its "class_limits" row, which repeats
// it kClassLimitCount times.
constexpr Field kClassLimit[] = {
    {"class_priv", kClClassPriv, kU8, 1, 1},       {"cume", kClCume, kU16, 2, 1},
    {"time", kClTime, kU16, 2, 1},                  {"file_limit", kClFileLimit, kU16, 2, 1},
    {"ratio_first", kClRatioFirst, kU8, 1, 1},     {"ratio_second", kClRatioSecond, kU8, 1, 1},
    {"logon_baud", kClLogonBaud, kU16, 2, 1},      {"file_baud", kClFileBaud, kU16, 2, 1},
};

// The record in the current layout, in offset order.
constexpr Field kPrmFields[] = {
    {"version", kPrmVersion, kU8, 1, 1},
    {"task", kPrmTask, kU8, 1, 1},
    {"address", kPrmAddress, kNetAddress, kNaSize, kPrmAddressCount},
    {"video", kPrmVideo, kU8, 1, 1},
    {"local_mode", kPrmLocalMode, kU8, 1, 1},
    {"carrier_mask", kPrmCarrierMask, kU16, 2, 1},
    {"handshake_mask", kPrmHandshakeMask, kU16, 2, 1},
    {"max_baud", kPrmMaxBaud, kU16, 2, 1},
    {"com_port", kPrmComPort, kU16, 2, 1},
    {"multitasker", kPrmMultitasker, kU8, 1, 1},
    {"mailer_load", kPrmMailerLoad, kU8, 1, 1},
    {"equip_flags", kPrmEquipFlags, kU8, 1, 1},
    {"log_flags", kPrmLogFlags, kU8, 1, 1},
    {"general_flags", kPrmGeneralFlags, kU8, 1, 1},
    {"matrix_flags", kPrmMatrixFlags, kU8, 1, 1},
    {"echo_flags", kPrmEchoFlags, kU8, 1, 1},
    {"misc_flags", kPrmMiscFlags, kU8, 1, 1},
    {"edit_exit", kPrmEditExit, kU8, 1, 1},
    {"call_exit", kPrmCallExit, kU8, 1, 1},
    {"inbound_exit", kPrmInboundExit, kU8, 1, 1},
    {"arcmail_exit", kPrmArcmailExit, kU8, 1, 1},
    {"toss_exit", kPrmTossExit, kU8, 1, 1},
    {"system_flags", kPrmSystemFlags, kU8, 1, 1},
    {"min_logon_baud", kPrmMinLogonBaud, kU16, 2, 1},
    {"min_nontty_baud", kPrmMinNonttyBaud, kU16, 2, 1},
    {"file_date_format", kPrmFileDateFormat, kS16, 2, 1},
    {"logon_level", kPrmLogonLevel, kU8, 1, 1},
    {"seenby_priv", kPrmSeenbyPriv, kU8, 1, 1},
    {"ctla_priv", kPrmCtlaPriv, kU8, 1, 1},
    {"chat_flags", kPrmChatFlags, kU8, 1, 1},
    {"ask_priv", kPrmAskPriv, kU8, 1, 16},
    {"assume_priv", kPrmAssumePriv, kU8, 1, 16},
    {"logon_timelimit", kPrmLogonTimelimit, kU16, 2, 1},
    {"send_flags", kPrmSendFlags, kU16, 2, 1},
    {"minimum_baud", kPrmMinimumBaud, kU16, 2, 1},
    {"mailer_exit", kPrmMailerExit, kU8, 1, 1},
    {"crashes", kPrmCrashes, kU8, 1, 1},
    {"class_limits", kPrmClassLimits, kRecord, kClSize, kClassLimitCount, kClassLimit, std::size(kClassLimit)},
    {"fkeys", kPrmFkeys, kU16, 2, kFkeyCount * 4},
    {"refund", kPrmRefund, kU16, 2, 1},
    {"high_message", kPrmHighMessage, kU16, 2, 1},
    {"high_file", kPrmHighFile, kU16, 2, 1},
    {"secure_relog", kPrmSecureRelog, kU8, 1, 1},
    {"logon_ask", kPrmLogonAsk, kU8, 1, 1},
    {"expire_minutes", kPrmExpireMinutes, kU16, 2, 1},
    {"expire_days", kPrmExpireDays, kS8, 1, 1},
    {"expire_priv", kPrmExpirePriv, kU8, 1, 1},
    {"language_count", kPrmLanguageCount, kS8, 1, 1},
    {"sysop_language", kPrmSysopLanguage, kU8, 1, 1},
    {"user_language", kPrmUserLanguage, kU8, 1, 1},
    {"relog_exit", kPrmRelogExit, kU8, 1, 1},
    {"monitor_width", kPrmMonitorWidth, kU8, 1, 1},
    {"monitor_height", kPrmMonitorHeight, kU8, 1, 1},
    {"logon_xdays", kPrmLogonXdays, kU16, 2, 1},
    {"logon_xmins", kPrmLogonXmins, kU16, 2, 1},
    {"logon_keys", kPrmLogonKeys, kU32, 4, 1},
    {"logon_section", kPrmLogonSection, kU32, 4, 1},
    {"boss_net", kPrmBossNet, kS16, 2, 1},
    {"boss_node", kPrmBossNode, kS16, 2, 1},
    {"nopassword_priv", kPrmNopasswordPriv, kU8, 1, 1},
    {"local_exit", kPrmLocalExit, kU8, 1, 1},
    {"upload_exit", kPrmUploadExit, kU8, 1, 1},
    {"extmailer_exit", kPrmExtmailerExit, kU8, 1, 1},
    {"maxecho", kPrmMaxecho, kU8, 1, 1},
    {"file_who_priv", kPrmFileWhoPriv, kU8, 1, 1},
    {"guucp", kPrmGuucp, kNetAddress, kNaSize, 1},
    {"make_section_keys", kPrmMakeSectionKeys, kU32, 4, 1},
    {"listsysop_priv", kPrmListsysopPriv, kU8, 1, 1},
    {"file_raw_priv", kPrmFileRawPriv, kU8, 1, 1},
    {"ask_uucp_priv", kPrmAskUucpPriv, kU8, 1, 1},
    {"session_flags", kPrmSessionFlags, kU8, 1, 1},
    {"mail_exit", kPrmMailExit, kU8, 1, 1},
    {"init_string", kPrmInitString, kPrmString, 2, 1},
    {"dial_prefix", kPrmDialPrefix, kPrmString, 2, 1},
    {"dial_suffix", kPrmDialSuffix, kPrmString, 2, 1},
    {"busy_string", kPrmBusyString, kPrmString, 2, 1},
    {"misc_path", kPrmMiscPath, kPrmString, 2, 1},
    {"system_path", kPrmSystemPath, kPrmString, 2, 1},
    {"temp_path", kPrmTempPath, kPrmString, 2, 1},
    {"netinfo_path", kPrmNetinfoPath, kPrmString, 2, 1},
    {"inbound_msg_path", kPrmInboundMsgPath, kPrmString, 2, 1},
    {"inbound_file_path", kPrmInboundFilePath, kPrmString, 2, 1},
    {"outbound_path", kPrmOutboundPath, kPrmString, 2, 1},
    {"password_file", kPrmPasswordFile, kPrmString, 2, 1},
    {"schedule_file", kPrmScheduleFile, kPrmString, 2, 1},
    {"lang_dir", kPrmLangDir, kPrmString, 2, 1},
    {"spann_path", kPrmSpannPath, kPrmString, 2, 1},
    {"system_name", kPrmSystemName, kPrmString, 2, 1},
    {"sysop_name", kPrmSysopName, kPrmString, 2, 1},
    {"time_format", kPrmTimeFormat, kPrmString, 2, 1},
    {"date_format", kPrmDateFormat, kPrmString, 2, 1},
    {"logo_file", kPrmLogoFile, kPrmString, 2, 1},
    {"welcome_file", kPrmWelcomeFile, kPrmString, 2, 1},
    {"newuser1_file", kPrmNewuser1File, kPrmString, 2, 1},
    {"newuser2_file", kPrmNewuser2File, kPrmString, 2, 1},
    {"rookie_file", kPrmRookieFile, kPrmString, 2, 1},
    {"lorehelp_file", kPrmLorehelpFile, kPrmString, 2, 1},
    {"replacehelp_file", kPrmReplacehelpFile, kPrmString, 2, 1},
    {"inquirehelp_file", kPrmInquirehelpFile, kPrmString, 2, 1},
    {"locatehelp_file", kPrmLocatehelpFile, kPrmString, 2, 1},
    {"contentshelp_file", kPrmContentshelpFile, kPrmString, 2, 1},
    {"editorhelp_file", kPrmEditorhelpFile, kPrmString, 2, 1},
    {"leaving_file", kPrmLeavingFile, kPrmString, 2, 1},
    {"returning_file", kPrmReturningFile, kPrmString, 2, 1},
    {"daylimit_file", kPrmDaylimitFile, kPrmString, 2, 1},
    {"timewarn_file", kPrmTimewarnFile, kPrmString, 2, 1},
    {"tooslow_file", kPrmTooslowFile, kPrmString, 2, 1},
    {"xferbaud_file", kPrmXferbaudFile, kPrmString, 2, 1},
    {"msgareas_file", kPrmMsgareasFile, kPrmString, 2, 1},
    {"fileareas_file", kPrmFileareasFile, kPrmString, 2, 1},
    {"filereq_filelist", kPrmFilereqFilelist, kPrmString, 2, 1},
    {"filereq_okfile", kPrmFilereqOkfile, kPrmString, 2, 1},
    {"filereq_about", kPrmFilereqAbout, kPrmString, 2, 1},
    {"quote_file", kPrmQuoteFile, kPrmString, 2, 1},
    {"byebye_file", kPrmByebyeFile, kPrmString, 2, 1},
    {"local_editor", kPrmLocalEditor, kPrmString, 2, 1},
    {"barricade_file", kPrmBarricadeFile, kPrmString, 2, 1},
    {"status_path", kPrmStatusPath, kPrmString, 2, 1},
    {"mailer_command", kPrmMailerCommand, kPrmString, 2, 1},
    {"common_file", kPrmCommonFile, kPrmString, 2, 1},
    {"xdwarn_file", kPrmXdwarnFile, kPrmString, 2, 1},
    {"xtwarn_file", kPrmXtwarnFile, kPrmString, 2, 1},
    {"xdgone_file", kPrmXdgoneFile, kPrmString, 2, 1},
    {"xtgone_file", kPrmXtgoneFile, kPrmString, 2, 1},
    {"language", kPrmLanguage, kPrmString, 2, 12},
    {"badecho_path", kPrmBadechoPath, kPrmString, 2, 1},
    {"config_file", kPrmConfigFile, kPrmString, 2, 1},
    {"mainmenu_file", kPrmMainmenuFile, kPrmString, 2, 1},
    {"confmenu_file", kPrmConfmenuFile, kPrmString, 2, 1},
    {"sectmenu_file", kPrmSectmenuFile, kPrmString, 2, 1},
    {"sysopmenu_file", kPrmSysopmenuFile, kPrmString, 2, 1},
    {"echotoss_dir", kPrmEchotossDir, kPrmString, 2, 1},
    {"autoanswer_string", kPrmAutoanswerString, kPrmString, 2, 1},
    {"badpassword_file", kPrmBadpasswordFile, kPrmString, 2, 1},
    {"charset_name", kPrmCharsetName, kPrmString, 2, 1},
    {"download_file", kPrmDownloadFile, kPrmString, 2, 1},
    {"upload_file", kPrmUploadFile, kPrmString, 2, 1},
    {"namefilter_file", kPrmNamefilterFile, kPrmString, 2, 1},
    {"badname_file", kPrmBadnameFile, kPrmString, 2, 1},
    {"custommenu_file", kPrmCustommenuFile, kPrmString, 2, 6},
    {"extmailer_command", kPrmExtmailerCommand, kPrmString, 2, 1},
    {"maybenew_file", kPrmMaybenewFile, kPrmString, 2, 1},
    {"historymenu_file", kPrmHistorymenuFile, kPrmString, 2, 1},
    {"myquestion_file", kPrmMyquestionFile, kPrmString, 2, 1},
    {"make_file", kPrmMakeFile, kPrmString, 2, 1},
    {"predial", kPrmPredial, kPrmString, 2, 4},
    {"yell_file", kPrmYellFile, kPrmString, 2, 1},
    {"macro_file", kPrmMacroFile, kPrmString, 2, 1},
    {"uucplist_file", kPrmUucplistFile, kPrmString, 2, 1},
    {"interline_file", kPrmInterlineFile, kPrmString, 2, 1},
    {"protocol", kPrmProtocol, kPrmString, 2, 16},
    {"log_file", kPrmLogFile, kPrmString, 2, 1},
};

}  // namespace

// Goes through four stages, each with its own way to fail: open the file, read the version byte,
// load, emit. Until a loader is called this function owns f and has to close it on each early
// return; from then on it must not touch f again. The object is emitted only after a successful
// load, so a file that cannot be loaded gives an error and no partial record.
int dump_prm(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindPrm);
  if (!f) return kDumpUnreadable;
  // Holds a value even if the read gets nothing, though it is used only when have_version is true.
  uint8_t version = 0;
  errno = 0;
  // One byte is enough to tell the two versions apart. The result is kept in a flag because three
  // cases follow from it: a failed read, an empty file, and a byte that may or may not be a known
  // version.
  const bool have_version = dos_fread(&version, 1, 1, f) == 1;
  // A missing byte alone does not mean a failed read, as an empty file gives the same count of 0.
  // The stream's error flag separates them, and the empty file goes on to the "no version byte"
  // message below.
  if (!have_version && std::ferror(f)) {
    dos_fclose(f);
    return emit_read_error(path, 0, errno);
  }
  // The byte just read is the first byte of the record, so the loader has to start from offset 0
  // again; without the seek it would read the record one byte late. Skipped when there was no
  // byte, since that case is reported below and never reaches a loader.
  if (have_version && dos_fseek(f, 0, SEEK_SET) != 0) {
    // Kept before dos_fclose, which may set errno to something else and so hide why the seek
    // failed.
    const int error = errno;
    dos_fclose(f);
    return emit_read_error(path, 0, error);
  }
  // Lets just the two versions with a loader through. A first byte of 16 gives "version byte 16,
  // neither 17 nor 18". This test also lets the choice below be a plain either-or: what is not
  // version 18 there must be version 17. A new version needs a change here, in the choice of
  // loader and in the "layout" text.
  if (!have_version || (version != kPrmVersion18 && version != kPrmVersion17)) {
    dos_fclose(f);
    return emit_error(path, 0, have_version ? "version byte " + std::to_string(version) + ", neither 17 nor 18"
                                            : "no version byte");
  }
  // The loaders take a directory entry along with the open file. None was looked up here, so one
  // is made from the path and the size open_input gave; its other members are not set here.
  DosDirEntry entry;
  entry.name = path;
  entry.size = size;
  Prm prm;
  // The loaders close the file; on failure they say why on standard error.
  std::fflush(stdout);
  // Cleared right before the load so that a nonzero value afterwards can be put down to the
  // loader. An old code left here would turn a fault of the file into a system error in the
  // message below.
  errno = 0;
  const int loaded = version == kPrmVersion18 ? read_prm_v18(f, entry, &prm) : read_prm_v17(f, entry, &prm);
  // No close on this path, nor on the successful one: f already went to the loader, and closing it
  // a second time would be undefined behaviour.
  if (loaded != 1) {
    const int error = errno;  // 0 when the file is at fault, not the system
    // The failure is reported twice, by emit_error with a fixed text and by say, which adds the
    // system's reason when there is one. error was copied first because either call may change
    // errno. The result is kDumpBroken whatever emit_error returns.
    emit_error(path, 0, "the parameter file cannot be loaded");
    say(path, "the parameter file cannot be loaded" + (error ? ": " + dos_strerror(error) : std::string()));
    return kDumpBroken;
  }
  Json obj = record_head(path, "prm", 0);
  // Tells the reader of the dump which loader was used, since a converted version 17 record has
  // the same keys as a version 18 one.
  obj["layout"] = version == kPrmVersion18 ? "version 18" : "version 17, in the current layout";
  // The size is that of version 18 for both versions, because the record is in that layout by now.
  // A kPrmString row covers just two bytes of the record, not the text itself, so the whole Prm is
  // passed along as well to give put_fields the string area. The other tables without such rows
  // pass no Prm.
  put_fields(&obj, prm.rec, 0, kPrmV18Size, kPrmFields, std::size(kPrmFields), &prm);
  // The size of the string area as loaded, which is not a field of the record and so has no row in
  // the table.
  obj["string_area_size"] = prm.area.size();
  emit(obj);
  return kDumpWhole;
}
