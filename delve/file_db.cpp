#include "delve/file_db.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <set>
#include <tuple>

#include "common/le.h"
#include "platform/dos_file.h"

int fdb_status = kFdbOk;
uint32_t fdb_status_offset = 0;
int fdb_errno = 0;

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

}  // namespace

int walk_fdb_area(FILE* dat, const FdbArea& area, bool with_extra,
                  const std::function<int(const FdbEntry&)>& handler) {
  fdb_status = kFdbOk;
  Cursor c{dat, 0};
  // The walk is fixed by where it stands and what it holds: the read
  // position, the pending continuation and the return position. Once such a
  // state comes round again the walk would repeat itself for ever; a walk
  // that only jumps back to an entry already read, and then goes on, is
  // finite and is followed to its end.
  std::set<std::tuple<uint64_t, uint32_t, uint32_t>> states;
  // 1 moved, -1 a failed seek.
  auto jump = [&](uint32_t target) { return seek_to(&c, target) ? 1 : fail(kFdbRead, target); };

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
  uint64_t reads_left = kFdbMaxReadsPerEntry * (uint64_t(size < 0 ? 0 : size) / kFdbEntryFixedSize + 1);

  if (!seek_to(&c, area.first_entry)) return fail(kFdbRead, area.first_entry);
  uint32_t pending = 0, back = 0;
  for (;;) {
    FdbEntry e;
    e.offset = uint32_t(c.pos);
    if (reads_left-- == 0) return fail(kFdbRounds, e.offset);
    if (!states.emplace(c.pos, pending, back).second) return fail(kFdbCycle, e.offset);
    if (dos_fread(e.fixed, 1, kFdbEntryFixedSize, dat) != kFdbEntryFixedSize)
      return std::ferror(dat) ? fail(kFdbRead, e.offset) : 1;
    c.pos += kFdbEntryFixedSize;

    if (le16(e.fixed + kFdbEntryArea) != area.area) {
      if (int32_t(pending) <= 0) return 1;
      int r = jump(pending);
      if (r != 1) return r < 0 ? -1 : 1;
      pending = 0;
      continue;
    }
    uint32_t next = le32(e.fixed + kFdbEntryNext);
    if (next != 0 && pending == 0) pending = next;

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

    if (!(area.walk_flags & kFdbWalkFollowAtOnce)) continue;
    if (pending != 0) {
      if (back == 0) back = uint32_t(c.pos);
      int r = jump(pending);
      if (r != 1) return r < 0 ? -1 : 1;
      pending = 0;
    } else if (back != 0) {
      if (!seek_to(&c, back)) return fail(kFdbRead, back);
      back = 0;
    }
  }
}
