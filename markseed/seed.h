// MARKSEED's program-wide state and the steps of its run.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/replace_file.h"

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
  size_t renewed = 0;          // records written back with a new caller_id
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

// Area numbers that have a lastread value in some user record.
using AreasRead = std::bitset<256>;

// Reads every area record (next_msg_area) into *out: 1 when the file ended
// normally, -1 with seed_status kSeedAreaRead or kSeedAreaLength when it
// failed after the areas in *out.
int read_msg_areas(FILE* areas, std::vector<MsgArea>* out);

// Scans the user file for identifiers at or after ids->start, and for the
// areas where some user has a nonzero value (*read). 1, or -1 with
// seed_status kSeedUserRead.
int scan_users(FILE* users, CallerIds* ids, AreasRead* read);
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

// An LREAD.DAT the run replaces. In the usual run every one is opened (its
// locks held, its temporary file made) before the first caller_id is
// renewed, and all are renamed into place once every area is written; areas
// whose directories name the same file share it, the last to write it
// giving its bytes.
struct LreadTarget {
  LreadFile file;
  ReplaceFile r;
  bool tried = false;     // its opening was tried: r.status says how it went
  bool open = false;      // r holds the locks and the temporary file
  bool given_up = false;  // a write failed: the old file stays
  bool written = false;   // a pass has written into the temporary file
  bool complete = false;  // the last pass that wrote it ended
  bool replaced = false;  // renamed into place
};

// Why an area gets no LREAD.DAT though it has a directory.
enum AreaSkip : int { kAreaTaken = 0, kAreaDirTooLong, kAreaDirRefused };

// One message area as the run plans it.
struct PlannedArea {
  MsgArea area;
  AreaSkip skip = kAreaTaken;
  std::string why;                 // kAreaDirRefused: dos_board_path's reason
  LreadTarget* target = nullptr;   // null when nobody has a value here
};

// How the run holds its LREAD.DAT files: all at once from the start, or,
// where the open-file limit does not allow that, each in its own area's
// pass (opened at its first entry, renamed at the pass's end).
enum HoldMode : int { kHoldAll, kHoldPerArea };

// The LREAD.DAT of an area, or why it has none (*why for a refused
// directory).
AreaSkip lread_of(const MsgArea& area, LreadFile* file, std::string* why);

// Plans the areas that have a directory, in file order: each whose number
// some user has a value for gets its LREAD.DAT as a target (kHoldAll: one
// target per file, shared by the areas that name it).
void plan_areas(const std::vector<MsgArea>& areas, const AreasRead& read, HoldMode mode,
                std::vector<PlannedArea>* plan, std::vector<std::unique_ptr<LreadTarget>>* targets);

// kHoldAll when the open-file limit lets the run hold `count` replacements
// at once (raising the soft limit towards the hard one when it must), else
// kHoldPerArea; the limit in force in *limit.
HoldMode hold_mode(size_t count, unsigned long* limit);

// One area's pass: renews old identifiers in place and writes the area's
// entries into its LREAD.DAT's replacement (kHoldPerArea: opens it at the
// first entry and renames it into place at the end, once the identifiers it
// names are on the disk). Failures with LREAD.DAT are reported here and set
// *lread_failed; the pass goes on. -1 with seed_status kSeedUserRead or
// kSeedUserWrite when the user file fails, which ends the run.
int seed_area(FILE* users, const PlannedArea& area, HoldMode mode, CallerIds* ids, bool* lread_failed);

// Opens the replacement of `target` (replace_open_fd); a failure stays in
// target->r for the pass to report. 1 or -1.
int open_target(LreadTarget* target);
// Renames a complete target's replacement into place (the identifiers it
// names must be on the disk); a failure is reported and sets *lread_failed.
void commit_target(LreadTarget* target, bool* lread_failed);
// Reports a target whose replacement could not be opened:
// "\nLREAD.DAT file is in use: NAME\n" or "\nCouldn't create LREAD.DAT
// file: NAME\n" on standard output, then the path and reason.
void report_unopened(const LreadTarget& target);
// The path of the file that failed in a replacement: the temporary file
// once it was being made, else the final one.
std::string failed_path(const ReplaceFile& r);
// The reason of a failed replacement; a held lock is "in use by another
// program".
std::string replace_text(const ReplaceFile& r);
// "in use by another program", the reason for a lock held elsewhere.
extern const char* const kInUse;
