// Space arithmetic of one block: used and free bytes, and whether one more
// entry fits beside a range of entries.
#include "CBT/cbt_internal.h"

int B_calc_used_space(const Tree* tree, const uint8_t* block) {
  int cnt = blk_key_cnt(block);
  if (cnt < 0) cnt = 0;
  return int(BLK_HDR) + cnt * blk_ent_size(block) + (tree->ctl->blksize - blk_key_start(block));
}

int B_calc_free_space(const Tree* tree, const uint8_t* block) {
  return tree->ctl->blksize - B_calc_used_space(tree, block);
}

int B_calc_key_space(const uint8_t* block, int first, int last) {
  if (first < 0) first = 0;
  if (first > last) return 0;
  int keys = ent_key_off(block, last) + ent_key_len(block, last) - ent_key_off(block, first);
  return (last - first + 1) * blk_ent_size(block) + keys;
}

int B_key_fit(const Tree* tree, const Key_Info* ki, const uint8_t* block, int idx, int first, int last) {
  int room = tree->ctl->blksize - int(BLK_HDR) - B_calc_key_space(block, first, last);
  int need = blk_ent_size(block);
  // Sharing a neighbour's bytes saves at most the key's own: only a key that
  // fits with them and not without needs the comparisons.
  if (room < need) return 0;
  if (room >= need + ki->len) return 1;
  bool shares = false;
  if (ki->len > 0 && first <= last && idx >= first && idx <= last + 1 && !B_known_apart(ki, block, idx)) {
    shares = (idx > first && B_node_keycmp(tree, ki, block, int16_t(idx - 1))) ||
             (idx <= last && B_node_keycmp(tree, ki, block, int16_t(idx)));
  }
  if (!shares) need += ki->len;
  return room >= need ? 1 : 0;
}
