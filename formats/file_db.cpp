#include "formats/file_db.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>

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

// Where the bytes at `pos` stand in the window: *p and *got (how many of
// the `n` asked for the file holds; fewer where it ends). Bytes not in the
// window are read anew from `pos`, at least w->read_size of them. False
// when the seek or the read fails (errno set).
bool window_at(FdbWindow* w, uint64_t pos, size_t n, const uint8_t** p, size_t* got) {
  if (pos < w->start || pos - w->start > w->held || w->held - (pos - w->start) < n) {
    const size_t want = n > w->read_size ? n : w->read_size;
    if (w->bytes.size() < want) w->bytes.resize(want);
    w->held = 0;
    if (pos > uint64_t(LONG_MAX) || dos_fseek(w->f, long(pos), SEEK_SET) != 0) return false;
    w->start = pos;
    w->held = dos_fread(w->bytes.data(), 1, want, w->f);
    if (w->held < n && std::ferror(w->f)) return false;
    // An error past the bytes asked for comes back when they are asked for.
    std::clearerr(w->f);
  }
  const size_t at = size_t(pos - w->start);
  *p = w->bytes.data() + at;
  *got = std::min(n, w->held - at);
  return true;
}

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
};

// The states a walk has been in: a table of open addressing that doubles
// when half full, so that its room stays within four times the states
// kept. No state stands at kNoPos (a position past an entry of a 32-bit
// offset is far below it): that marks a free slot. The hash is seeded anew
// in every run, so that no file can be made whose states all collide.
class StateSet {
 public:
  // False when `s` was in the set already.
  bool insert(const WalkState& s) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    WalkState& slot = slots_[slot_of(s)];
    if (slot.pos != kNoPos) return false;
    slot = s;
    ++count_;
    return true;
  }
  bool contains(const WalkState& s) const {
    return !slots_.empty() && slots_[slot_of(s)].pos != kNoPos;
  }
  void clear() {
    std::vector<WalkState>().swap(slots_);
    count_ = 0;
  }

 private:
  static constexpr uint64_t kNoPos = UINT64_MAX;
  static uint64_t mix(uint64_t h) {
    h = (h ^ h >> 30) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ h >> 27) * 0x94D049BB133111EBull;
    return h ^ h >> 31;
  }
  static uint64_t hash(const WalkState& s) {
    static const uint64_t seed = mix(uint64_t(reinterpret_cast<uintptr_t>(&seed)) ^
                                     uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return mix(mix(s.pos + seed) ^ (uint64_t(s.pending) << 32 | s.back));
  }
  // The slot holding `s`, or the free one where it goes.
  size_t slot_of(const WalkState& s) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(hash(s)) & mask;; i = (i + 1) & mask)
      if (slots_[i].pos == kNoPos || slots_[i] == s) return i;
  }
  void grow() {
    std::vector<WalkState> old;
    old.swap(slots_);
    WalkState free_slot;
    free_slot.pos = kNoPos;
    slots_.assign(old.empty() ? 256 : 2 * old.size(), free_slot);
    for (const WalkState& s : old)
      if (s.pos != kNoPos) slots_[slot_of(s)] = s;
  }
  std::vector<WalkState> slots_;
  size_t count_ = 0;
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
bool peek_past(FdbWindow* dat, const FdbArea& area, WalkState* s) {
  const uint8_t* fixed = nullptr;
  size_t got = 0;
  if (!window_at(dat, s->pos, kFdbEntryFixedSize, &fixed, &got) || got != kFdbEntryFixedSize) return false;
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
uint64_t first_repeat(FdbWindow* dat, const FdbArea& area, const WalkState& start, uint64_t at, uint64_t limit,
                      const StateSet& before) {
  // A step back into `before` comes before the hare and tortoise can meet:
  // the walk would then go round through `start`, a whole round after it.
  if (before.contains(start)) return at;
  const uint64_t hare_steps = 3 * (limit - at) + 2;
  WalkState tortoise = start, hare = start;
  uint64_t power = 1, length = 0;
  for (uint64_t h = 0;;) {
    if (h == hare_steps || !peek_past(dat, area, &hare)) return kNever;
    ++h;
    ++length;
    if (before.contains(hare)) return at + h < limit ? at + h : kNever;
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

int walk_fdb_area(FdbWindow* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler, uint64_t states_kept) {
  fdb_status = kFdbOk;

  // The file's size bounds the walk. A stream without a file behind it is
  // measured by seeking to its end.
  if (dat->size < 0) {
    struct stat st {};
    if (fileno(dat->f) >= 0 && ::fstat(fileno(dat->f), &st) == 0) {
      dat->size = st.st_size > LONG_MAX ? LONG_MAX : int64_t(st.st_size);
    } else {
      if (dos_fseek(dat->f, 0, SEEK_END) != 0) return fail(kFdbRead, 0);
      dat->size = std::ftell(dat->f);  // -1 when not known: measured again by the next walk
    }
  }
  const uint64_t reads = kFdbMaxReadsPerEntry * (uint64_t(dat->size < 0 ? 0 : dat->size) / kFdbEntryFixedSize + 1);

  // The states of the first steps are kept; at the first step past them the
  // walk looks ahead for the step that repeats one.
  StateSet kept;
  uint64_t repeat_at = kNever;
  WalkState s;
  s.pos = area.first_entry;
  FdbEntry e;  // one for every entry: its texts keep their room
  for (uint64_t step = 0;; ++step) {
    e.offset = uint32_t(s.pos);
    if (step == reads) return fail(kFdbRounds, e.offset);
    if (step < states_kept) {
      if (!kept.insert(s)) return fail(kFdbCycle, e.offset);
    } else if (step == states_kept) {
      repeat_at = first_repeat(dat, area, s, step, reads, kept);
      kept.clear();
    }
    if (step == repeat_at) return fail(kFdbCycle, e.offset);
    const uint8_t* p = nullptr;
    size_t got = 0;
    if (!window_at(dat, s.pos, kFdbEntryFixedSize, &p, &got)) return fail(kFdbRead, e.offset);
    if (got != kFdbEntryFixedSize) return 1;
    std::memcpy(e.fixed, p, kFdbEntryFixedSize);

    if (le16(e.fixed + kFdbEntryArea) == area.area) {
      const size_t desc_len = le16(e.fixed + kFdbEntryDescLen);
      const size_t extra_len = with_extra ? le8(e.fixed + kFdbEntryExtraLen) : 0;
      // The texts shown follow the fixed part; the one never shown, and the
      // extra text unless asked for, are passed over.
      const size_t shown = kFdbEntryFixedSize + desc_len + extra_len;
      if (!window_at(dat, s.pos, shown, &p, &got)) return fail(kFdbRead, e.offset);
      if (got != shown) return fail(kFdbCutShort, e.offset);
      assign_field_text(e.fixed + kFdbEntryFileName, kFdbEntryFileNameSize, &e.file_name);
      e.flags = le8(e.fixed + kFdbEntryFlags);
      e.has_desc = desc_len != 0;
      e.has_extra = extra_len != 0;
      assign_field_text(p + kFdbEntryFixedSize, desc_len, &e.desc);
      assign_field_text(p + kFdbEntryFixedSize + desc_len, extra_len, &e.extra);
      if (handler(e) != 1) return fail(kFdbOutput, e.offset);
    }
    if (move_past(area, e.fixed, &s) == kMoveEnd) return 1;
  }
}

int walk_fdb_area(FILE* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler, uint64_t states_kept) {
  FdbWindow window(dat);
  return walk_fdb_area(&window, area, with_extra, handler, states_kept);
}
