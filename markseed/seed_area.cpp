#include <cerrno>
#include <cstdio>

#include "common/le.h"
#include "formats/user_record.h"
#include "markseed/seed.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

constexpr size_t kLreadEntrySize = 8;  // u32 caller_id, u16 lastread twice

// Gives an identifier older than the run a fresh one and writes the record
// back over itself. 1, or -1 with seed_status kSeedUserWrite.
int renew_caller_id(FILE* users, uint8_t* rec, CallerIds* ids) {
  if (les32(rec + kUsrCallerId) >= ids->start) return 1;
  put_le32(rec + kUsrCallerId, next_caller_id(ids));
  ids->unsynced = true;
  // The seek after the write lets the stream switch back to reading.
  if (dos_fseek(users, -long(kUsrSize), SEEK_CUR) != 0 || write_usr(users, rec) != 1 ||
      dos_fseek(users, 0, SEEK_CUR) != 0) {
    seed_status = kSeedUserWrite;
    return -1;
  }
  return 1;
}

// The message of a failed LREAD.DAT, and the host's reason on standard error.
void report_lread(const char* what, const LreadFile& file, const ReplaceFile& r, const std::string& reason,
                  bool* lread_failed) {
  std::printf("\nCouldn't %s LREAD.DAT file: %s\n", what, file.name.c_str());
  report_host(r.host.empty() ? dos_host_path(file.path) : r.host, reason);
  *lread_failed = true;
}

}  // namespace

int sync_caller_ids(FILE* users, CallerIds* ids) {
  if (!ids->unsynced) return 1;
  if (dos_fsync(users) != 0) {
    seed_status = kSeedUserWrite;
    return -1;
  }
  ids->unsynced = false;
  return 1;
}

int seed_area(FILE* users, const MsgArea& area, const LreadFile& file, CallerIds* ids, bool* lread_failed) {
  if (dos_fseek(users, 0, SEEK_SET) != 0) {
    seed_status = kSeedUserRead;
    return -1;
  }
  ReplaceFile lread;
  bool opened = false;
  bool given_up = false;  // LREAD.DAT failed once in this pass: no more tries
  uint8_t rec[kUsrSize];
  int result = 1;
  while (read_usr(users, rec) == 1) {
    if (renew_caller_id(users, rec, ids) != 1) {
      result = -1;
      break;
    }
    uint16_t value = usr_lastread(rec, area.number);
    if (value == 0 || given_up) continue;
    // Begun on the first entry, and written whole: what an earlier run left
    // after the entries would otherwise stay behind as stale entries.
    if (!opened && replace_open(&lread, file.path) != 1) {
      if (lread.status == kReplaceInUse) {
        std::printf("\nLREAD.DAT file is in use: %s\n", file.name.c_str());
        *lread_failed = true;
      } else {
        report_lread("create", file, lread, replace_reason(lread), lread_failed);
      }
      given_up = true;
      continue;
    }
    opened = true;
    std::printf("\r%-40s", usr_name(rec).c_str());
    uint8_t entry[kLreadEntrySize];
    put_le32(entry, le32(rec + kUsrCallerId));
    put_le16(entry + 4, value);
    put_le16(entry + 6, value);
    if (dos_fwrite(entry, 1, kLreadEntrySize, lread.f) != kLreadEntrySize) {
      report_lread("write", file, lread, error_text(errno), lread_failed);
      given_up = true;
    }
  }
  if (result == 1 && usr_status == kUsrReadError) {
    seed_status = kSeedUserRead;
    result = -1;
  }
  // A pass that failed leaves the old LREAD.DAT as it was. The identifiers
  // the new one names reach the disk before it takes its name, so that no
  // power cut leaves it naming users the user file does not know.
  if (opened && result == 1 && !given_up) {
    if (sync_caller_ids(users, ids) != 1)
      result = -1;
    else if (replace_commit(&lread) != 1)
      report_lread("write", file, lread, replace_reason(lread), lread_failed);
  }
  if (result == 1) seed_status = kSeedOk;
  return result;
}
