#include <cerrno>
#include <cstdio>
#include <string>

#include "common/le.h"
#include "formats/user_record.h"
#include "markseed/seed.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

constexpr size_t kLreadEntrySize = 8;  // u32 caller_id, u16 lastread twice
constexpr size_t kFlushAt = 64 * 1024;  // entries are written in pieces of about this size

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
  ++ids->renewed;
  return 1;
}

// The message of a failed LREAD.DAT write, the host's reason on standard
// error, and the replacement given up: the old file stays.
void give_up(const char* what, LreadTarget* t, const std::string& host, const std::string& reason,
             bool* lread_failed) {
  std::printf("\nCouldn't %s LREAD.DAT file: %s\n", what, t->file.name.c_str());
  report_host(host, reason);
  replace_abandon(&t->r);
  t->given_up = true;
  *lread_failed = true;
}

// Entries gathered for one pass, written to the temporary file in pieces.
struct EntryWriter {
  LreadTarget* t;
  std::string pending;
  // Writes what is pending; false after giving the replacement up.
  bool flush(bool* lread_failed) {
    if (pending.empty() || t->given_up) return !t->given_up;
    if (!write_whole(t->r.fd, pending.data(), pending.size())) {
      give_up("write", t, t->r.host_temp, error_text(errno), lread_failed);
      return false;
    }
    pending.clear();
    return true;
  }
};

// Makes the replacement of a file an earlier pass wrote empty again: the
// last pass to write a file gives it its bytes. False after giving it up.
bool start_again(LreadTarget* t, bool* lread_failed) {
  if (!t->written) return true;
  if (dos_ftruncate(t->r.fd, 0) != 0 || dos_lseek(t->r.fd, 0, SEEK_SET) != 0) {
    give_up("write", t, t->r.host_temp, error_text(errno), lread_failed);
    return false;
  }
  return true;
}

}  // namespace

const char* const kInUse = "in use by another program";

std::string failed_path(const ReplaceFile& r) {
  if (!r.host_temp.empty()) return r.host_temp;
  return r.host.empty() ? dos_host_path(r.path) : r.host;
}

std::string replace_text(const ReplaceFile& r) { return r.status == kReplaceInUse ? kInUse : replace_reason(r); }

int open_target(LreadTarget* t) {
  t->tried = true;
  t->open = replace_open_fd(&t->r, t->file.path) == 1;
  return t->open ? 1 : -1;
}

void report_unopened(const LreadTarget& t) {
  if (t.r.status == kReplaceInUse)
    std::printf("\nLREAD.DAT file is in use: %s\n", t.file.name.c_str());
  else
    std::printf("\nCouldn't create LREAD.DAT file: %s\n", t.file.name.c_str());
  report_host(failed_path(t.r), replace_text(t.r));
}

void commit_target(LreadTarget* t, bool* lread_failed) {
  if (replace_commit(&t->r) == 1) {
    t->replaced = true;
    return;
  }
  // Renamed, but its directory could not be forced to the disk.
  t->replaced = t->r.in_place;
  give_up("write", t, t->r.in_place ? t->r.host : failed_path(t->r), replace_text(t->r), lread_failed);
}

int sync_caller_ids(FILE* users, CallerIds* ids) {
  if (!ids->unsynced) return 1;
  if (dos_fsync(users) != 0) {
    seed_status = kSeedUserWrite;
    return -1;
  }
  ids->unsynced = false;
  return 1;
}

int seed_area(FILE* users, const PlannedArea& area, HoldMode mode, CallerIds* ids, bool* lread_failed) {
  if (dos_fseek(users, 0, SEEK_SET) != 0) {
    seed_status = kSeedUserRead;
    return -1;
  }
  LreadTarget* t = area.target;
  EntryWriter out{t, {}};
  bool started = false;  // the first entry of this pass has come
  bool skipping = false;  // LREAD.DAT failed in this pass: no more tries
  if (t) t->complete = false;
  uint8_t rec[kUsrSize];
  int result = 1;
  while (read_usr(users, rec) == 1) {
    if (renew_caller_id(users, rec, ids) != 1) {
      result = -1;
      break;
    }
    uint16_t value = usr_lastread(rec, area.area.number);
    if (value == 0 || !t || skipping) continue;
    if (!started) {
      started = true;
      if (mode == kHoldPerArea && !t->tried) open_target(t);
      if (!t->open) {
        // Reported in the pass, as each area's failure comes.
        report_unopened(*t);
        *lread_failed = true;
      }
      skipping = !t->open || t->given_up || !start_again(t, lread_failed);
      if (skipping) continue;
      t->written = true;
    }
    std::printf("\r%-40s", usr_name(rec).c_str());
    uint8_t entry[kLreadEntrySize];
    put_le32(entry, le32(rec + kUsrCallerId));
    put_le16(entry + 4, value);
    put_le16(entry + 6, value);
    out.pending.append(reinterpret_cast<const char*>(entry), kLreadEntrySize);
    if (out.pending.size() >= kFlushAt && !out.flush(lread_failed)) skipping = true;
  }
  if (result == 1 && usr_status == kUsrReadError) {
    seed_status = kSeedUserRead;
    result = -1;
  }
  if (started && !skipping && result == 1 && out.flush(lread_failed)) t->complete = true;
  // Held per area: renamed at the pass's end, once the identifiers it names
  // are on the disk, so that no power cut leaves it naming users the user
  // file does not know.
  if (mode == kHoldPerArea && t && t->complete) {
    if (sync_caller_ids(users, ids) != 1)
      result = -1;
    else
      commit_target(t, lread_failed);
  }
  if (result == 1) seed_status = kSeedOk;
  return result;
}
