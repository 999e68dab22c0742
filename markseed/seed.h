// MARKSEED's program-wide state and the steps of its run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Cause of the last -1 result of a step below.
enum SeedStatus : int {
  kSeedOk = 0,
  kSeedAreaEnd,        // no further area record: end of file, or number 256 or more
  kSeedAreaRead,       // the area file reported an error
  kSeedAreaLength,     // record_length shorter than the fixed part and PATH
  kSeedUserRead,       // the user file reported an error
  kSeedUserWrite,      // a renewed caller_id could not be written back
};
extern int seed_status;

// The line on standard error after a message about a file:
// "markseed: HOST_PATH: reason".
void report_host(const std::string& host_path, const std::string& reason);
// The system's text for errno `error` (0 reads as EIO).
std::string error_text(int error);

// Identifiers. The counter starts at the run's start time; every user whose
// caller_id is older gets the next value. Values that users already hold at
// or after the start time are kept and never handed out again.
struct CallerIds {
  int32_t start = 0;
  int32_t counter = 0;
  std::vector<uint32_t> kept;  // sorted
  bool unsynced = false;       // renewed in the user file, not yet forced to the disk
};

// One message area record as MARKSEED reads it: the fixed part and the
// directory text (empty when path_len is 0).
struct MsgArea {
  uint16_t number = 0;
  size_t path_len = 0;
  std::string dir;  // up to the first NUL of PATH
};

// Longest directory text that leaves room for "LREAD.DAT" and the terminator
// in the board's 80-byte name buffer.
constexpr size_t kMaxDirText = 80 - 9 - 1;

// Reads the next area record and steps past it through record_length, as
// the board does. TALLOW reads the same file by its parts instead
// (read_marea, formats/area_records.h), since it prints every trailing text.
// 1 = an area, -1 with seed_status kSeedAreaEnd, kSeedAreaRead or
// kSeedAreaLength.
int next_msg_area(FILE* areas, MsgArea* area);

// Scans the user file for identifiers at or after ids->start. 1, or -1 with
// seed_status kSeedUserRead.
int collect_kept_ids(FILE* users, CallerIds* ids);
// The next fresh identifier.
uint32_t next_caller_id(CallerIds* ids);

// Forces the user file's renewed identifiers to the disk, unless they are
// there already. 1, or -1 with seed_status kSeedUserWrite.
int sync_caller_ids(FILE* users, CallerIds* ids);

// The LREAD.DAT of one area: `path` to open (on the area's drive), `name`
// as the area file spells it, for messages.
struct LreadFile {
  std::string path;
  std::string name;
};

// One area's pass: renews old identifiers in place and writes the area's
// LREAD.DAT. The identifiers it names are on the disk before it takes its
// name. Failures with LREAD.DAT are reported here and set *lread_failed;
// the pass goes on. -1 with seed_status kSeedUserRead or kSeedUserWrite
// when the user file fails, which ends the run.
int seed_area(FILE* users, const MsgArea& area, const LreadFile& lread, CallerIds* ids, bool* lread_failed);
