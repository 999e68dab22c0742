// Space arithmetic of one block: used and free bytes, and whether one more
// entry fits beside a range of entries.
#include "CBT/cbt_internal.h"

int B_calc_used_space(const Tree* tree, const uint8_t* block) {
  int cnt = blk_key_cnt(block);
  // A count of -1 marks a node without even a low_path; taken as is, it would subtract an entry
  // from the sum.
  if (cnt < 0) cnt = 0;
  return int(BLK_HDR) + cnt * blk_ent_size(block) + (tree->ctl->blksize - blk_key_start(block));
}

int B_calc_free_space(const Tree* tree, const uint8_t* block) {
  return tree->ctl->blksize - B_calc_used_space(tree, block);
}

// Measures the keys as one span, from the start of key first to the end of key last, so it relies
// on key bytes lying in entry order; bytes shared by neighbours count once.
int B_calc_key_space(const uint8_t* block, int first, int last) {
  if (first < 0) first = 0;
  if (first > last) return 0;
  int keys = ent_key_off(block, last) + ent_key_len(block, last) - ent_key_off(block, first);
  return (last - first + 1) * blk_ent_size(block) + keys;
}

namespace {

// The fit as the comparisons give it: the new entry's slot, and its key
// bytes unless it equals a neighbour whose bytes it can share.
bool fits_compared(const Tree* tree, const Key_Info* ki, const uint8_t* block, int idx, int first, int last,
                   int room) {
  const bool shares = ki->len > 0 && first <= last && idx >= first && idx <= last + 1 &&
                      ((idx > first && B_node_keycmp(tree, ki, block, int16_t(idx - 1))) ||
                       (idx <= last && B_node_keycmp(tree, ki, block, int16_t(idx))));
  return room >= blk_ent_size(block) + (shares ? 0 : ki->len);
}

}  // namespace

int B_key_fit(const Tree* tree, const Key_Info* ki, const uint8_t* block, int idx, int first, int last) {
  const int room = tree->ctl->blksize - int(BLK_HDR) - B_calc_key_space(block, first, last);
  const int need = blk_ent_size(block);
  // Sharing a neighbour's bytes saves at most the key's own: only a key that
  // fits with them and not without needs the comparisons, and none when the
  // key is known to differ from both neighbours.
  int fit;
  if (room < need) fit = 0;
  else if (room >= need + ki->len) fit = 1;
  else if (B_known_apart(ki, block, idx)) fit = 0;
  else return fits_compared(tree, ki, block, idx, first, last, room) ? 1 : 0;
  if constexpr (kCheckFastPaths)
    B_check_same(fits_compared(tree, ki, block, idx, first, last, room) == (fit == 1),
                 "a fit settled without comparisons differs from the compared one");
  return fit;
}
