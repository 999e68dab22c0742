#include "tallow/area_names.h"

#include <cstring>

#include "CBT/cbtree.h"
#include "platform/dos_path.h"
#include "tallow/board_file.h"

namespace {

// Room for the longest key any block can hold, and its terminator: keys are
// shown whole, never cut to a fixed buffer.
constexpr int kKeyBufferSize = 1024;

}  // namespace

int AreaNames::load(Tree* index, const std::string& dos_path, std::string* why) {
  keys_.clear();
  bytes_.clear();
  next_ = 0;
  if (!index) return 1;
  DosDirEntry entry;
  if (!dos_find_file(dos_path, &entry)) {
    *why = "gone while it was read";
    return -1;
  }
  Item item = 0;
  // cbkey ends a shorter key with a NUL; the last byte ends the longest.
  char key[kKeyBufferSize + 1];
  key[kKeyBufferSize] = '\0';
  uint64_t left = entry.size / 8;
  int r = cbhead(index, &item);
  for (; r == 1 && left > 0; r = cbnext(index, &item), --left) {
    if (cbkey(index, key, kKeyBufferSize) != 1) {
      r = -1;
      break;
    }
    // Up to the first NUL, as the text is shown.
    const size_t length = std::strlen(key);
    keys_.push_back(Key{uint32_t(item), uint32_t(length), bytes_.size()});
    bytes_.append(key, length);
  }
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.item < b.item; });
  if (r == -3) return 1;  // past the last entry
  *why = r == 1 ? "damaged: its leaves run round in a loop" : std::string("damaged: ") + cberrmsg(cberrcode);
  return -1;
}

void load_area_names(const TallowContext& ctx, AreaNames* names) {
  std::string why;
  if (names->load(ctx.name_index, ctx.name_index_path, &why) != 1)
    report_failure(ctx, dos_host_path(ctx.name_index_path), why);
}

void put_area_names(const TallowContext& ctx, const AreaNames& names, uint32_t record_id,
                    const std::string& name, const char* skip) {
  const size_t skip_length = skip ? std::strlen(skip) : 0;
  names.each_key(record_id, [&](const char* key, size_t length) {
    if (length == name.size() && std::memcmp(key, name.data(), length) == 0) return;
    if (skip && length == skip_length && std::memcmp(key, skip, length) == 0) return;
    ctx.out.put("\tNAME\t").bytes(key, length).put('\n');
  });
}
