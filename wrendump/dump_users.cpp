// The user file, both record forms, through the reader and field tables of
// formats/user_record.h. A record holding the marker in WREN_id is shown in
// the current form, any other in the previous one (lastread in bytes 256 to
// 767). Passwords never show.
#include <cerrno>

#include "formats/user_file.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

int dump_users(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindUser);
  if (!f) return kDumpUnreadable;
  const HiddenBytes hidden = usr_password_places(size);
  uint8_t rec[kUsrSize];
  uint64_t at = 0;
  int result = kDumpWhole;
  for (long n = 0;; ++n, at += kUsrSize) {
    errno = 0;
    if (read_usr(f, rec) != 1) {
      if (usr_status == kUsrReadError)
        result = emit_read_error(path, at, errno);
      else if (at < size)
        result = emit_error(path, at, std::to_string(size - at) + " bytes, fewer than a record of 1024");
      break;
    }
    const bool current = usr_has_wren_marker(rec);
    Json obj = record_head(path, "_usr", at);
    obj["record"] = n;
    obj["form"] = current ? "current" : "previous";
    // Bytes 256 to 767 in the record's form, the rest as both forms hold it.
    put_fields(&obj, rec, 0, kUsrAddress, kUsrFields, nullptr, &hidden);
    if (current)
      put_fields(&obj, rec, kUsrAddress, kUsrWrenId, kUsrFields, nullptr, &hidden);
    else
      put_fields(&obj, rec, kUsrAddress, kUsrWrenId, kUsrPreviousFields, nullptr, &hidden);
    put_fields(&obj, rec, kUsrWrenId, kUsrSize, kUsrFields, nullptr, &hidden);
    emit(obj);
  }
  dos_fclose(f);
  return result;
}
