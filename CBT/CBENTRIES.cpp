/*
 * Reads the entries of an index straight from the bytes of its file, with no buffer pool or tree
 * handle. The walk takes the block size and first leaf from the control record, then follows the
 * right sibling links until a link of 0, appending the entries in chain order. Each number read
 * from the file is checked before it is used as an offset, and the first bad one ends the walk
 * with a reason and a file offset.
 */
#include "CBT/cbentries.h"

#include <vector>

#include "CBT/cbt_internal.h"
#include "common/le.h"

namespace {

// Returns -1 so that a failed check can report and leave in one statement.
int stop(std::string* why, uint64_t* stopped_at, const std::string& what, uint64_t offset) {
  *why = what;
  *stopped_at = offset;
  return -1;
}

}  // namespace

// Returns 1 at the end of the chain and -1 on a failed check; entries appended before the failure
// stay in out.
int index_entries_bytes(const std::string& file, std::vector<IndexEntry>* out, std::string* why,
                        uint64_t* stopped_at) {
  const uint8_t* f = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < CTL_SIZE) return stop(why, stopped_at, "file shorter than a control record", 0);
  // Read as signed: a stored size above 32767 turns negative and fails the minimum check below.
  const int bs = int16_t(le16(f + CTL_BLKSIZE));
  if (bs < MIN_BLKSIZE)
    return stop(why, stopped_at, "block size " + std::to_string(bs) + " below " + std::to_string(MIN_BLKSIZE), 0);
  if (les32(f + CTL_ROOT) == 0) return 1;  // an empty tree

  const uint64_t blocks = file.size() / uint64_t(bs);
  const size_t entry_size = LEAF_ENT;
  // One flag per whole block, so a chain that returns to a visited leaf stops instead of running
  // forever.
  std::vector<bool> seen(blocks, false);
  int32_t n = les32(f + CTL_FIRST_LEAF);
  while (n != 0) {
    const uint64_t at = uint64_t(uint32_t(n)) * uint64_t(bs);
    if (n < 1 || uint64_t(n) >= blocks)
      return stop(why, stopped_at, "leaf " + std::to_string(n) + " outside the file", n < 1 ? 0 : at);
    if (seen[size_t(n)]) return stop(why, stopped_at, "leaf chain loops at block " + std::to_string(n), at);
    seen[size_t(n)] = true;
    const uint8_t* b = f + at;
    if (les32(b + BLK_LOW_PATH) != LEAF_LOW_PATH) return stop(why, stopped_at, "block " + std::to_string(n) + " is no leaf", at);
    const int cnt = les16(b + BLK_KEY_CNT);
    if (cnt < 0 || BLK_HDR + size_t(cnt) * entry_size > size_t(bs))
      return stop(why, stopped_at, "block " + std::to_string(n) + ": key_cnt " + std::to_string(cnt) + " out of range", at);
    for (int i = 0; i < cnt; ++i) {
      const uint8_t* e = b + BLK_HDR + size_t(i) * entry_size;
      const size_t off = le16(e + ENT_KEY_OFF), len = le16(e + ENT_KEY_LEN);
      // Subtracting avoids a sum past the end: with bs 512 and off 500, len 12 passes and 13
      // fails.
      if (off > size_t(bs) || len > size_t(bs) - off)
        return stop(why, stopped_at, "block " + std::to_string(n) + ": entry " + std::to_string(i) + " key outside the block",
                    at + BLK_HDR + size_t(i) * entry_size);
      out->push_back({std::string(reinterpret_cast<const char*>(b + off), len), les32(e + ENT_ITEM), n});
    }
    n = les32(b + BLK_RIGHT_SIB);
  }
  return 1;
}
