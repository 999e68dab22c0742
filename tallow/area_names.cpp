#include "tallow/area_names.h"

#include <cstring>

#include "CBT/cbtree.h"
#include "platform/dos_path.h"
#include "tallow/area_text.h"
#include "tallow/board_file.h"

namespace {

// Room for the longest key any block can hold, and its terminator: keys are
// shown whole, never cut to a fixed buffer.
constexpr int kKeyBufferSize = 1024;

const std::vector<std::string> kNoKeys;

}  // namespace

int AreaNames::load(Tree* index, const std::string& dos_path, std::string* why) {
  keys_.clear();
  if (!index) return 1;
  DosDirEntry entry;
  if (!dos_find_file(dos_path, &entry)) {
    *why = "gone while it was read";
    return -1;
  }
  Item item = 0;
  char key[kKeyBufferSize + 1];
  uint64_t left = entry.size / 8;
  int r = cbhead(index, &item);
  for (; r == 1 && left > 0; r = cbnext(index, &item), --left) {
    std::memset(key, 0, sizeof key);
    if (cbkey(index, key, kKeyBufferSize) != 1) {
      r = -1;
      break;
    }
    keys_[uint32_t(item)].emplace_back(key);
  }
  if (r == -3) return 1;  // past the last entry
  *why = r == 1 ? "damaged: its leaves run round in a loop" : std::string("damaged: ") + cberrmsg(cberrcode);
  return -1;
}

void load_area_names(const TallowContext& ctx, AreaNames* names) {
  std::string why;
  if (names->load(ctx.name_index, ctx.name_index_path, &why) != 1)
    report_failure(ctx, dos_host_path(ctx.name_index_path), why);
}

const std::vector<std::string>& AreaNames::keys_for(uint32_t record_id) const {
  auto it = keys_.find(record_id);
  return it == keys_.end() ? kNoKeys : it->second;
}

void put_area_names(const TallowContext& ctx, const AreaNames& names, uint32_t record_id,
                    const std::string& name, const char* skip) {
  for (const std::string& key : names.keys_for(record_id)) {
    if (key == name || (skip && key == skip)) continue;
    put_format(ctx, "\tNAME\t%s\n", key.c_str());
  }
}
