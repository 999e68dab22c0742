// Reading the entry under the cursor: its key (cbkey) and its item.
#include <algorithm>
#include <cstring>

#include "CBT/cbt_internal.h"

// On success the leaf is still held, and the caller must give it back with B_rlse_node. On failure
// it has already been released and the error is set.
uint8_t* B_get_cur_leaf(Tree* tree, int16_t context) {
  uint8_t* leaf = B_get_node(tree, tree->cur_blk, context);
  if (!leaf) return nullptr;
  int16_t err = CB_ERR_NONE;
  // The cursor holds only a block number and an index, so both are checked against the block as it
  // is now.
  if (!blk_is_leaf(leaf)) err = CB_ERR_CORRUPT;
  else if (tree->cur_idx < 0 || tree->cur_idx >= blk_key_cnt(leaf)) err = CB_ERR_BAD_CURSOR;
  if (err == CB_ERR_NONE) return leaf;
  rlse_blk(tree->ctl->pool_file, leaf);
  B_fail(err, context);
  return nullptr;
}

// Off an entry, this returns the cursor state and leaves *item alone.
int B_cur_item(Tree* tree, Item* item) {
  if (tree->cur_state != CUR_ON) return tree->cur_state;
  uint8_t* leaf = B_get_cur_leaf(tree, CB_CON_CUR_ITEM);
  if (!leaf) return -1;
  *item = ent_item(leaf, tree->cur_idx);
  return B_rlse_node(tree, leaf, CB_CON_CUR_ITEM);
}

int cbkey(Tree* tree, void* buf, int size) {
  cbfcncode = CB_FCN_CBKEY;
  if (!B_check_tree(tree)) return -1;
  if (tree->cur_state != CUR_ON) return tree->cur_state;
  uint8_t* leaf = B_get_cur_leaf(tree, CB_CON_CUR_LEAF);
  if (!leaf) return -1;
  int len = ent_key_len(leaf, tree->cur_idx);
  // A key of 10 bytes with size 4 copies 4 bytes and adds no terminator; a key of 3 with size 8
  // gets a zero at buf[3]. A key that fills the buffer exactly has no terminator either.
  int n = std::min(len, size);
  if (n > 0) std::memcpy(buf, ent_key(leaf, tree->cur_idx), size_t(n));
  if (len < size) static_cast<uint8_t*>(buf)[len] = 0;
  return B_rlse_node(tree, leaf, CB_CON_CUR_LEAF);
}

// Compares the key alone, not the item; cbfind uses the answer to tell an exact hit from the next
// higher entry.
int B_cur_key_match(Tree* tree, const uint8_t* key, int16_t len) {
  uint8_t* leaf = B_get_cur_leaf(tree, CB_CON_CUR_KEY);
  if (!leaf) return -1;
  int i = tree->cur_idx;
  int eq = tree->cmp(key, len, ent_key(leaf, i), ent_key_len(leaf, i)) == 0 ? 1 : 0;
  if (B_rlse_node(tree, leaf, CB_CON_CUR_KEY) != 1) return -1;
  return eq;
}
