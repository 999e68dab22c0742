#include "formats/file_db.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <set>
#include <tuple>

#include "common/le.h"
#include "platform/dos_file.h"

int fdb_status = kFdbOk;
uint32_t fdb_status_offset = 0;
int fdb_errno = 0;

const char* fdb_status_text(int status) {
  switch (status) {
    case kFdbCycle: return "the walk comes back to an entry it has read: it would never end";
    case kFdbCutShort: return "a text runs past the end of filesbbs.dat";
    case kFdbRounds: return "the walk reads far more entries than the file holds";
    default: return "the walk stopped";
  }
}

int read_fdb_area(FILE* adx, FdbArea* rec) {
  uint8_t raw[kFdbAreaSize];
  if (dos_fread(raw, 1, sizeof raw, adx) != sizeof raw) return -1;
  rec->area = le16(raw + kFdbAreaNumber);
  rec->first_entry = le32(raw + kFdbAreaFirstEntry);
  rec->walk_flags = le8(raw + kFdbAreaWalkFlags);
  return 1;
}

int find_fdb_area(FILE* adx, long area, FdbArea* rec, FdbAreaIndex* index) {
  FdbAreaIndex none;
  if (!index) index = &none;
  if (area >= 0 && area <= 0xFFFF) {
    auto known = index->first.find(uint16_t(area));
    if (known != index->first.end()) {
      *rec = known->second;
      return 1;
    }
  }
  if (index->at_end) return 0;
  if (index->read_to > uint64_t(LONG_MAX) || dos_fseek(adx, long(index->read_to), SEEK_SET) != 0) return -1;
  while (read_fdb_area(adx, rec) == 1) {
    index->read_to += kFdbAreaSize;
    index->first.emplace(rec->area, *rec);  // an earlier record of the number stays
    if (rec->area == area) return 1;
  }
  if (std::ferror(adx)) return -1;
  index->at_end = true;
  return 0;
}

namespace {

// The walk's read position; the stream is kept at `pos`.
struct Cursor {
  FILE* f;
  uint64_t pos;
};

bool seek_to(Cursor* c, uint64_t pos) {
  if (pos > uint64_t(LONG_MAX) || dos_fseek(c->f, long(pos), SEEK_SET) != 0) return false;
  c->pos = pos;
  return true;
}

// Reads a text to be shown, taken up to its first NUL; false when the file
// ends inside it.
bool read_text(Cursor* c, size_t len, std::string* text) {
  std::string bytes(len, '\0');
  size_t got = len ? dos_fread(&bytes[0], 1, len, c->f) : 0;
  c->pos += got;
  if (got != len) return false;
  *text = field_text(reinterpret_cast<const uint8_t*>(bytes.data()), len);
  return true;
}

// Skips texts not shown. Skipping past the end is no error here: the next
// fixed part then does not arrive and the walk ends. A failed seek is.
bool skip_text(Cursor* c, size_t len) { return len == 0 || seek_to(c, c->pos + len); }

int fail(int status, uint32_t offset) {
  fdb_errno = errno;
  fdb_status = status;
  fdb_status_offset = offset;
  return -1;
}

// Where the walk stands and what it holds: the read position, the pending
// continuation and the return position. The next state follows from these
// and the entry read at `pos` alone, so once a state comes round again the
// walk would repeat itself for ever; a walk that only jumps back to an entry
// already read, and then goes on, is finite and is followed to its end.
struct WalkState {
  uint64_t pos = 0;
  uint32_t pending = 0, back = 0;
  bool operator==(const WalkState& o) const { return pos == o.pos && pending == o.pending && back == o.back; }
  bool operator<(const WalkState& o) const {
    return std::tie(pos, pending, back) < std::tie(o.pos, o.pending, o.back);
  }
};

enum Move { kMoveEnd, kMoveOn, kMoveJump };

// Takes *s past the entry whose fixed part was read at s->pos: on to the
// next entry in the file (kMoveOn), to a continuation or the return position
// (kMoveJump), or nowhere: the walk ends there (kMoveEnd).
Move move_past(const FdbArea& area, const uint8_t* fixed, WalkState* s) {
  if (le16(fixed + kFdbEntryArea) != area.area) {
    if (int32_t(s->pending) <= 0) return kMoveEnd;
    s->pos = s->pending;
    s->pending = 0;
    return kMoveJump;
  }
  const uint32_t next = le32(fixed + kFdbEntryNext);
  if (next != 0 && s->pending == 0) s->pending = next;
  s->pos += kFdbEntryFixedSize + le16(fixed + kFdbEntryDescLen) + le8(fixed + kFdbEntryExtraLen) +
            le8(fixed + kFdbEntryOtherLen);
  if (!(area.walk_flags & kFdbWalkFollowAtOnce)) return kMoveOn;
  if (s->pending != 0) {
    if (s->back == 0) s->back = uint32_t(s->pos);
    s->pos = s->pending;
    s->pending = 0;
    return kMoveJump;
  }
  if (s->back == 0) return kMoveOn;
  s->pos = s->back;
  s->back = 0;
  return kMoveJump;
}

// One step of a walk that reads fixed parts only; false where the walk ends
// or cannot go on (the real walk stops there too, or before).
bool peek_past(FILE* dat, const FdbArea& area, WalkState* s) {
  uint8_t fixed[kFdbEntryFixedSize];
  if (s->pos > uint64_t(LONG_MAX) || dos_fseek(dat, long(s->pos), SEEK_SET) != 0 ||
      dos_fread(fixed, 1, sizeof fixed, dat) != sizeof fixed)
    return false;
  return move_past(area, fixed, s) != kMoveEnd;
}

constexpr uint64_t kNever = UINT64_MAX;

// The first step, from `start` (step `at` of the walk) on and before step
// `limit`, at which the walk stands where it stood before: in a state of
// `before` (the steps before `at`) or in one it reached from `start`. kNever
// when it ends first, or comes round only at `limit` or later.
//
// Brent's cycle finding over fixed parts alone: a hare goes step by step, a
// tortoise waits at the hare's place of every power of two; once they meet,
// their distance is the cycle's length, and two walkers that far apart from
// `start` meet where it begins. A walk that comes round at step `at` + j
// meets the tortoise within 3j steps. Constant memory.
uint64_t first_repeat(FILE* dat, const FdbArea& area, const WalkState& start, uint64_t at, uint64_t limit,
                      const std::set<WalkState>& before) {
  // A step back into `before` comes before the hare and tortoise can meet:
  // the walk would then go round through `start`, a whole round after it.
  if (before.count(start)) return at;
  const uint64_t hare_steps = 3 * (limit - at) + 2;
  WalkState tortoise = start, hare = start;
  uint64_t power = 1, length = 0;
  for (uint64_t h = 0;;) {
    if (h == hare_steps || !peek_past(dat, area, &hare)) return kNever;
    ++h;
    ++length;
    if (before.count(hare)) return at + h < limit ? at + h : kNever;
    if (hare == tortoise) break;
    if (length == power) {
      tortoise = hare;
      power *= 2;
      length = 0;
    }
  }
  WalkState a = start, b = start;
  for (uint64_t i = 0; i < length; ++i)
    if (!peek_past(dat, area, &b)) return kNever;
  uint64_t lead_in = 0;
  for (; !(a == b); ++lead_in)
    if (!peek_past(dat, area, &a) || !peek_past(dat, area, &b)) return kNever;
  return at + lead_in + length < limit ? at + lead_in + length : kNever;
}

}  // namespace

int walk_fdb_area(FILE* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler, uint64_t states_kept) {
  fdb_status = kFdbOk;
  Cursor c{dat, 0};

  // The file's size bounds the walk. A stream without a file behind it is
  // measured by seeking to its end.
  struct stat st {};
  long size = 0;
  if (fileno(dat) >= 0 && ::fstat(fileno(dat), &st) == 0) {
    size = st.st_size > LONG_MAX ? LONG_MAX : long(st.st_size);
  } else {
    if (dos_fseek(dat, 0, SEEK_END) != 0) return fail(kFdbRead, 0);
    size = std::ftell(dat);
  }
  const uint64_t reads = kFdbMaxReadsPerEntry * (uint64_t(size < 0 ? 0 : size) / kFdbEntryFixedSize + 1);

  if (!seek_to(&c, area.first_entry)) return fail(kFdbRead, area.first_entry);
  // The states of the first steps are kept; at the first step past them the
  // walk looks ahead for the step that repeats one.
  std::set<WalkState> kept;
  uint64_t repeat_at = kNever;
  WalkState s;
  s.pos = area.first_entry;
  for (uint64_t step = 0;; ++step) {
    FdbEntry e;
    e.offset = uint32_t(s.pos);
    if (step == reads) return fail(kFdbRounds, e.offset);
    if (step < states_kept) {
      if (!kept.insert(s).second) return fail(kFdbCycle, e.offset);
    } else if (step == states_kept) {
      repeat_at = first_repeat(dat, area, s, step, reads, kept);
      std::set<WalkState>().swap(kept);
      if (!seek_to(&c, s.pos)) return fail(kFdbRead, e.offset);
    }
    if (step == repeat_at) return fail(kFdbCycle, e.offset);
    if (dos_fread(e.fixed, 1, kFdbEntryFixedSize, dat) != kFdbEntryFixedSize)
      return std::ferror(dat) ? fail(kFdbRead, e.offset) : 1;
    c.pos += kFdbEntryFixedSize;

    if (le16(e.fixed + kFdbEntryArea) == area.area) {
      size_t desc_len = le16(e.fixed + kFdbEntryDescLen);
      size_t extra_len = le8(e.fixed + kFdbEntryExtraLen);
      size_t other_len = le8(e.fixed + kFdbEntryOtherLen);
      e.file_name = field_text(e.fixed + kFdbEntryFileName, kFdbEntryFileNameSize);
      e.flags = le8(e.fixed + kFdbEntryFlags);
      e.has_desc = desc_len != 0;
      e.has_extra = with_extra && extra_len != 0;
      if (!read_text(&c, desc_len, &e.desc) || (with_extra && !read_text(&c, extra_len, &e.extra)))
        return fail(std::ferror(dat) ? kFdbRead : kFdbCutShort, e.offset);
      if (!skip_text(&c, (with_extra ? 0 : extra_len) + other_len)) return fail(kFdbRead, e.offset);
      if (handler(e) != 1) return fail(kFdbOutput, e.offset);
    }
    // After an entry of the area the stream stands past its texts, where
    // kMoveOn leads.
    switch (move_past(area, e.fixed, &s)) {
      case kMoveEnd: return 1;
      case kMoveOn: break;
      case kMoveJump:
        if (!seek_to(&c, s.pos)) return fail(kFdbRead, uint32_t(s.pos));
        break;
    }
  }
}
