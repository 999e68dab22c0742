// Left offload: entries from the front of a full node go to the end of its
// left sibling under the same parent, one at a time, until the new entry fits
// (or itself goes to the sibling when its place is first). The node's own
// lowest key changes, so its parent entry is repaired (B_offload).
#include "CBT/cbt_internal.h"

int B_leaf_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  Blk_Nbr tblk = blk_right(sib);
  Blk_Nbr sblk = blk_left(node);
  int out = 0;
  while (idx > 0) {
    Key_Info e = B_entry_info(node, 0);
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, &e, sib, at);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_add_key(tree, &e, sblk, sib, at) == -1) return -1;
    // A cursor on the moved entry goes with it.
    B_move_cursors(tree, tblk, 0, 1, sblk, at);
    B_del_key(tree, tblk, node, 0);
    --idx;
    out = B_SHIFTED | B_RESYNC;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, tblk, node, idx) == -1) return -1;
      return B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  if (idx == 0) {
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, ki, sib, at);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, sblk, sib, at) == -1) return -1;
      out = B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  return out;
}

int B_node_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  int out = 0;
  // The low_path moves, keyed by the first entry below it; entry 0's child
  // becomes the new low_path.
  while (idx > -1) {
    Key_Info low;
    low.dup_ok = 1;
    low.child = blk_low_path(node);
    uint8_t* leaf = nullptr;
    if (B_first_key_below(tree, low.child, &leaf, &low, CB_CON_SHIFT_LEFT) == -1) return -1;
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, &low, sib, at);
    if (f == 0 && B_addkey_here(tree, &low, sib, at) == -1) f = -1;
    if (B_rlse_node(tree, leaf, CB_CON_SHIFT_LEFT) == -1 || f == -1) return -1;
    if (f == 1) break;
    B_rmvkey_here(tree, node, -1);
    --idx;
    out = B_SHIFTED | B_RESYNC;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, node, idx) == -1) return -1;
      return B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  // Needs a new child that sorts below the node's low_path and does not fit
  // there. No insertion into a sound tree makes one: new children lie right
  // of the low_path subtree, and once the loop has moved the low_path out
  // the new child always fits as the new one (it costs the bytes of the
  // entry 0 that just left).
  if (idx == -1) {
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, ki, sib, at);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, sib, at) == -1) return -1;
      out = B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  return out;
}

int B_left_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx) {
  // No left sibling under this parent: the node is the parent's low_path.
  if (parent == 0 || parent_idx <= -1 || blk_left(node) == 0) return 0;
  return B_offload(tree, ki, blk, node, idx, parent, SIDE_LEFT);
}
