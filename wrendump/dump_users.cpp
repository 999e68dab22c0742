// The user file, both record forms, through formats/user_record.h. A record
// holding the marker in WREN_id is shown in the current form, any other in
// the previous one (lastread in bytes 256 to 767). Passwords never show.
#include <cerrno>
#include <iterator>

#include "cbtcheck/user_file.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

// Bytes 0 to 255 and 768 to 1023: the same in both forms.
constexpr Field kUsrHead[] = {
    {"name", kUsrName, kText, kUsrNameSize, 1},
    {"city", kUsrCity, kText, kUsrCitySize, 1},
    {"password", kUsrPwd, kHidden, kUsrPwdSize, 1},
    {"usrtel", kUsrUsrtel, kText, kUsrUsrtelSize, 1},
    {"alias", kUsrAlias, kText, kUsrAliasSize, 1},
    {"times", kUsrTimes, kU16, 2, 1},
    {"class_priv", kUsrClassPriv, kU8, 1, 1},
    {"help", kUsrHelp, kU8, 1, 1},
    {"tabs", kUsrTabs, kU8, 1, 1},
    {"language", kUsrLanguage, kU8, 1, 1},
    {"nulls", kUsrNulls, kU16, 2, 1},
    {"msg", kUsrMsg, kU16, 2, 1},
    {"bits", kUsrBits, kU16, 2, 1},
    {"class_lock", kUsrClassLock, kS32, 4, 1},
    {"ludate", kUsrLudate, kS32, 4, 1},
    {"time", kUsrTime, kS16, 2, 1},
    {"flag", kUsrFlag, kU16, 2, 1},
    {"upld", kUsrUpld, kS32, 4, 1},
    {"dnld", kUsrDnld, kS32, 4, 1},
    {"dnldl", kUsrDnldl, kS16, 2, 1},
    {"files", kUsrFiles, kU16, 2, 1},
    {"width", kUsrWidth, kU8, 1, 1},
    {"len", kUsrLen, kU8, 1, 1},
    {"credit", kUsrCredit, kU16, 2, 1},
    {"debit", kUsrDebit, kU16, 2, 1},
    {"spcoec", kUsrSpcoec, kText, kUsrSpcoecSize, 1},
    {"saccnt", kUsrSaccnt, kU8, 1, kUsrSaccntCount},
    {"exflag", kUsrExflag, kU8, 1, 1},
    {"xdate", kUsrXdate, kS32, 4, 1},
    {"crmin", kUsrCrmin, kS32, 4, 1},
    {"dbmin", kUsrDbmin, kS32, 4, 1},
    {"u_section", kUsrUSection, kText, kUsrUSectionSize, 1},
    {"ulikes", kUsrUlikes, kText, kUsrUlikesSize, 1},
    {"fudate", kUsrFudate, kS32, 4, 1},
    {"caller_id", kUsrCallerId, kU32, 4, 1},
    {"section", kUsrSection, kU32, 4, 1},
    {"menu_mode", kUsrMenuMode, kU16, 2, 1},
    {"two_bits", kUsrTwoBits, kU16, 2, 1},
    {"after_externs", kUsrAfterExterns, kU16, 2, 1},
    {"reserved", kUsrReserved, kHex, 2, 1},
};
// Covers the bytes from kUsrAddress up to kUsrWrenId in the current form. kUsrPrevious describes
// the same bytes, so a record must go through one table or the other, never both.
constexpr Field kUsrCurrent[] = {
    {"address", kUsrAddress, kText, kUsrAddressSize, 1},
    {"my_ans", kUsrMyAns, kText, kUsrMyAnsSize, 1},
    {"strfill", kUsrStrfill, kText, kUsrStrfillSize, 1},
    {"my_file_section", kUsrMyFileSection, kU16, 2, kUsrSectionListCount},
    {"my_msg_section", kUsrMyMsgSection, kU16, 2, kUsrSectionListCount},
    {"bday_mon", kUsrBdayMon, kS8, 1, 1},
    {"bday_day", kUsrBdayDay, kS8, 1, 1},
    {"bday_year", kUsrBdayYear, kS16, 2, 1},
    {"messages_read", kUsrMessagesRead, kU32, 4, 1},
    {"messages_sent", kUsrMessagesSent, kS32, 4, 1},
    {"big_fill", kUsrBigFill, kU16, 2, kUsrBigFillCount},
};
// One row fills the whole middle part: 512 bytes from 256 to 767, as 256 numbers of two bytes.
constexpr Field kUsrPrevious[] = {
    {"lastread", kUsrLastread, kU16, 2, kUsrLastreadCount},
};
// The marker is shown in hex as stored, so a record in the previous form shows what it holds in
// its place.
constexpr Field kUsrTail[] = {
    {"wren_id", kUsrWrenId, kHex, kUsrWrenIdSize, 1},
    {"extern_id", kUsrExternId, kS32, 4, kUsrExternSlots},
    {"extern_inf", kUsrExternInf, kHex, kUsrExternInfSize, kUsrExternSlots},
};

}  // namespace

// Reads one record at a time and emits it in three parts, head, middle and tail, which meet at
// kUsrAddress and kUsrWrenId. The middle table is chosen anew for each record, so a file may mix
// both forms.
int dump_users(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindUser);
  if (!f) return kDumpUnreadable;
  // Worked out once from the file size and handed to each put_fields call below. A new call has to
  // pass it too, in addition to the kHidden kind of the password row.
  const HiddenBytes hidden = usr_password_places(size);
  uint8_t rec[kUsrSize];
  uint64_t at = 0;
  int result = kDumpWhole;
  for (long n = 0;; ++n, at += kUsrSize) {
    errno = 0;
    if (read_usr(f, rec) != 1) {
      // The reader's status is asked before the size, because a failed read also leaves at below
      // size. In a file of 2500 bytes the third read starts at 2048 and reports 452 bytes; in one
      // of 2048 it ends quietly.
      if (usr_status == kUsrReadError)
        result = emit_read_error(path, at, errno);
      else if (at < size)
        result = emit_error(path, at, std::to_string(size - at) + " bytes, fewer than a record of 1024");
      break;
    }
    // Judged from the record's own bytes, before any field is put out.
    const bool current = usr_has_wren_marker(rec);
    Json obj = record_head(path, "_usr", at);
    obj["record"] = n;
    obj["form"] = current ? "current" : "previous";
    // The end bound of each part is the start of the next, so the parts neither overlap nor leave
    // a gap. nullptr stands where dump_prm passes its Prm: these tables have no kPrmString rows.
    put_fields(&obj, rec, 0, kUsrAddress, kUsrHead, std::size(kUsrHead), nullptr, &hidden);
    if (current)
      put_fields(&obj, rec, kUsrAddress, kUsrWrenId, kUsrCurrent, std::size(kUsrCurrent), nullptr, &hidden);
    else
      put_fields(&obj, rec, kUsrAddress, kUsrWrenId, kUsrPrevious, std::size(kUsrPrevious), nullptr, &hidden);
    put_fields(&obj, rec, kUsrWrenId, kUsrSize, kUsrTail, std::size(kUsrTail), nullptr, &hidden);
    emit(obj);
  }
  dos_fclose(f);
  return result;
}
