/*
 * Copies user records from one stream to another, filling a blank stamp and id first and then,
 * unless the marker is present, scrambling the password with that stamp, which must therefore be
 * settled before.
 */
#include "userfix/convert.h"

#include <cstring>

#include "common/le.h"
#include "formats/scramble.h"
#include "formats/user_record.h"

int convert_status = kConvertOk;

void convert_record(uint8_t* rec, RunStamp* stamp, int modulus) {
  if (les32(rec + kUsrFudate) == 0) {
    put_le32(rec + kUsrFudate, uint32_t(stamp->next));
    stamp->next = int32_t(uint32_t(stamp->next) + 1u);  // wraps, never overflows
  }
  // Runs after the stamp is filled, so a record with both fields 0 and a next stamp of 1000 ends
  // with 1000 in both.
  if (le32(rec + kUsrCallerId) == 0) put_le32(rec + kUsrCallerId, le32(rec + kUsrFudate));
  if (usr_has_wren_marker(rec)) return;
  scramble_password(rec + kUsrPwd, les32(rec + kUsrFudate), modulus);
  std::memset(rec + kUsrExternId, 0, kUsrExternSlots * 4);
  std::memset(rec + kUsrExternInf, 0, kUsrExternSlots * kUsrExternInfSize);
  put_usr_wren_marker(rec);
}

int convert_user_file(FILE* from, FILE* to, RunStamp* stamp, int modulus) {
  uint8_t rec[kUsrSize];
  while (read_usr(from, rec) == 1) {
    std::printf("\nUser: %-36s", usr_name(rec).c_str());
    convert_record(rec, stamp, modulus);
    if (write_usr(to, rec) != 1) {
      convert_status = kConvertWriteError;
      return -1;
    }
  }
  if (usr_status == kUsrReadError) {
    convert_status = kConvertReadError;
    return -1;
  }
  convert_status = kConvertOk;
  return 1;
}
