// The board's file database in the system directory.
//
// filesbbs.adx is a plain run of 18-byte area records (_fdb_area), no header:
// the area number, the offset of the area's first entry in filesbbs.dat and
// the walk flags. filesbbs.dat holds the entries (_fdb_entry): a 64-byte
// fixed part followed by three texts whose lengths it gives, in this order:
// description, extra text, a third text never shown. The texts carry no
// terminator; the next entry follows at once.
//
// An area's entries form runs in filesbbs.dat. A run goes on while the
// entries belong to the area; an entry's next_entry names a continuation
// elsewhere in the file. The walk keeps two positions: the pending
// continuation (taken when a run ends, or at once under walk flag 0x02) and,
// under 0x02, the return position after the entry that made the first jump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/field_table.h"

// ---- _fdb_area: filesbbs.adx ---------------------------------------------
constexpr size_t kFdbAreaSize = 18;

inline constexpr RecordField kFdbAreaFields[] = {
    {"area", 0, kU16, 2, 1},
    {"first_entry", 8, kU32, 4, 1},  // offset in filesbbs.dat
    {"walk_flags", 16, kU8, 1, 1},
};
static_assert(fields_in_order(kFdbAreaFields, kFdbAreaSize), "_fdb_area fields in order");

constexpr size_t kFdbAreaNumber = field_of(kFdbAreaFields, "area").offset;
constexpr size_t kFdbAreaFirstEntry = field_of(kFdbAreaFields, "first_entry").offset;
constexpr size_t kFdbAreaWalkFlags = field_of(kFdbAreaFields, "walk_flags").offset;
constexpr uint8_t kFdbWalkFollowAtOnce = 0x02;

// ---- _fdb_entry: filesbbs.dat --------------------------------------------
constexpr size_t kFdbEntryFixedSize = 64;

inline constexpr RecordField kFdbEntryFields[] = {
    {"area", 0, kU16, 2, 1},
    {"file_name", 2, kText, 22, 1},  // up to offset 24
    {"entry_flags", 24, kU8, 1, 1},
    {"desc_len", 36, kU16, 2, 1},
    {"extra_len", 38, kU8, 1, 1},
    {"other_len", 39, kU8, 1, 1},
    {"next_entry", 40, kU32, 4, 1},  // 0 = no continuation
};
static_assert(fields_in_order(kFdbEntryFields, kFdbEntryFixedSize), "_fdb_entry fields in order");

constexpr size_t kFdbEntryArea = field_of(kFdbEntryFields, "area").offset;
constexpr size_t kFdbEntryFileName = field_of(kFdbEntryFields, "file_name").offset;
constexpr size_t kFdbEntryFileNameSize = field_of(kFdbEntryFields, "file_name").width;
constexpr size_t kFdbEntryFlags = field_of(kFdbEntryFields, "entry_flags").offset;
constexpr size_t kFdbEntryDescLen = field_of(kFdbEntryFields, "desc_len").offset;
constexpr size_t kFdbEntryExtraLen = field_of(kFdbEntryFields, "extra_len").offset;
constexpr size_t kFdbEntryOtherLen = field_of(kFdbEntryFields, "other_len").offset;
constexpr size_t kFdbEntryNext = field_of(kFdbEntryFields, "next_entry").offset;

// entry_flags
constexpr uint8_t kFdbPassedOver = 0x80;
constexpr uint8_t kFdbFile = 0x01;
constexpr uint8_t kFdbFileAlt = 0x20;
constexpr uint8_t kFdbNoFileLine = 0x08;
constexpr uint8_t kFdbNoFileLineAlt = 0x40;
constexpr uint8_t kFdbComment = 0x02;

// A walk reads an entry once, or twice when a continuation lies in its own
// run; one that reads this many times the entries filesbbs.dat can hold is
// going round through ever new continuations and is stopped.
constexpr uint64_t kFdbMaxReadsPerEntry = 4;

// A walk keeps its states (where it stands, what it holds) for its first
// kFdbStatesKept steps, to know one that comes round again. Past them it
// keeps none: it looks ahead once, reading fixed parts alone, for the step at
// which it would first come round (Brent's cycle finding), so its memory does
// not grow with filesbbs.dat and it stops where keeping every state would.
constexpr uint64_t kFdbStatesKept = 65536;

constexpr const char* kFdbAreaFile = "filesbbs.adx";
constexpr const char* kFdbDataFile = "filesbbs.dat";

// Cause of the last -1 result of the functions below.
enum FdbStatus : int {
  kFdbOk = 0,
  kFdbCycle = 1,      // the walk came back to a state it was in: it would never end
  kFdbCutShort = 2,  // a text to be shown runs past the end of filesbbs.dat
  kFdbOutput = 3,     // the entry handler failed
  kFdbRead = 4,       // reading filesbbs.dat failed (not its end)
  kFdbRounds = 5,     // the walk read far more entries than the file holds
};
extern int fdb_status;
extern uint32_t fdb_status_offset;  // the entry (or continuation) concerned
extern int fdb_errno;               // errno of a kFdbRead failure

// What a walk's status means, in a few words ("the walk stopped" for one
// no walk gives).
const char* fdb_status_text(int status);

// One area record as read.
struct FdbArea {
  uint16_t area = 0;
  uint32_t first_entry = 0;
  uint8_t walk_flags = 0;
};

// Reads the next whole 18-byte record; 1, or -1 at the end (a short read).
int read_fdb_area(FILE* adx, FdbArea* rec);

// What the lookups of a run have learnt of filesbbs.adx: the first record of
// each area number met (at most 65536) and how far the file has been read,
// so each record is read once per run however many areas are looked up.
struct FdbAreaIndex {
  std::unordered_map<uint16_t, FdbArea> first;
  uint64_t read_to = 0;  // bytes of whole records read
  bool at_end = false;
};

// The first record of `area` in filesbbs.adx, as read from the start of the
// file; 1 when found, 0 when the file ends first, -1 when the seek or a read
// fails. With an index, only what earlier lookups did not read is read.
int find_fdb_area(FILE* adx, long area, FdbArea* rec, FdbAreaIndex* index = nullptr);

// One entry handed to the walk's handler. Texts are taken up to their first
// NUL, as the board terminates them.
struct FdbEntry {
  uint32_t offset = 0;
  uint8_t fixed[kFdbEntryFixedSize] = {};
  std::string file_name;
  uint8_t flags = 0;
  bool has_desc = false;   // desc_len != 0
  std::string desc;
  bool has_extra = false;  // extra_len != 0 and the extra text was asked for
  std::string extra;
};

// What a walk reads of filesbbs.dat: a window of the file read with one seek
// and one read of kFdbWindowSize bytes (more for an entry that needs more),
// from which the entries are taken as long as they lie in it. A caller that
// walks many areas of the file keeps one for all the walks, so that areas
// that follow each other in the file are read once. The file must not
// change while the window is kept.
constexpr size_t kFdbWindowSize = 64 * 1024;
struct FdbWindow {
  explicit FdbWindow(FILE* dat, size_t read_size = kFdbWindowSize) : f(dat), read_size(read_size) {}
  FILE* f;
  size_t read_size;            // bytes read at once (less is for tests)
  std::vector<uint8_t> bytes;  // room, never less than `held`
  uint64_t start = 0;          // offset of bytes[0]
  size_t held = 0;             // bytes read at `start`
  int64_t size = -1;           // of the file, once a walk has measured it
};

// Visits the area's entries in walk order, reading the extra texts only when
// `with_extra`. The handler returns 1 to go on, -1 to stop the walk. Result 1
// when the walk ended normally (a short read, an entry of another area with
// nothing pending); -1 with fdb_status kFdbCycle, kFdbCutShort, kFdbOutput,
// kFdbRead or kFdbRounds. `states_kept` other than kFdbStatesKept is for
// tests: every value gives the same walk.
int walk_fdb_area(FdbWindow* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler, uint64_t states_kept = kFdbStatesKept);
// The same through a window of this walk alone.
int walk_fdb_area(FILE* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler, uint64_t states_kept = kFdbStatesKept);
