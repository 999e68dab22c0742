// The further names of areas, from an area name index (NAME.FDX, NAME.MDX).
//
// Each key of the index names an area through its item, the area's
// record_id. The index is walked once, keeping for every item its keys in
// walk order, so each area's NAME lines cost a lookup instead of a walk of
// the whole index per area.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tallow/context.h"

struct Tree;

class AreaNames {
 public:
  // Walks `index` from its first key (nothing when it is null). A failing
  // index call ends the walk: the keys read so far stay, exactly what a
  // walk per area would have shown before the same failure. A leaf takes 8
  // bytes per entry, so a sound file (`dos_path`, the index opened) holds
  // fewer entries than an eighth of its size: a longer walk runs round a
  // damaged leaf chain and is cut there. 1 when the walk reached the end,
  // -1 with *why when it was ended early.
  int load(Tree* index, const std::string& dos_path, std::string* why);
  // Calls each(text, length) for the keys whose item is `record_id`, in
  // index order; not at all when there are none.
  // Areas asked for in item order are found where the last one ended.
  template <class Each>
  void each_key(uint32_t record_id, Each each) const {
    size_t i = next_;
    if (!(i < keys_.size() && keys_[i].item == record_id && (i == 0 || keys_[i - 1].item != record_id)))
      i = size_t(std::lower_bound(keys_.begin(), keys_.end(), record_id,
                                  [](const Key& k, uint32_t item) { return k.item < item; }) -
                 keys_.begin());
    for (; i < keys_.size() && keys_[i].item == record_id; ++i) each(bytes_.data() + keys_[i].at, keys_[i].length);
    next_ = i;
  }

 private:
  // One key: its item and where its bytes lie in bytes_. The keys are
  // kept sorted by item, in walk order within an item: one block of memory
  // for all of them instead of a list per area.
  struct Key {
    uint32_t item;
    uint32_t length;
    size_t at;
  };
  std::vector<Key> keys_;
  std::string bytes_;
  mutable size_t next_ = 0;  // where the last each_key ended
};

// Loads the names of the run's open name index (ctx.name_index, opened from
// ctx.name_index_path); a walk ended early is reported (report_failure).
void load_area_names(const TallowContext& ctx, AreaNames* names);

// "\tNAME\t%s\n" for every key of `record_id` that differs from `name`
// and from `skip` (when not null); comparisons are exact, with case.
void put_area_names(const TallowContext& ctx, const AreaNames& names, uint32_t record_id,
                    const std::string& name, const char* skip);
