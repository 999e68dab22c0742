// Right offload: entries from the end of a full node go to the front of its
// right sibling under the same parent, one at a time, until the new entry
// fits (or itself goes to the sibling when its place is last). The
// sibling's lowest key changes, so its parent entry is repaired (B_offload).
#include <algorithm>

#include "CBT/cbt_internal.h"

int B_leaf_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  Blk_Nbr tblk = blk_left(sib);
  Blk_Nbr sblk = blk_right(node);
  int out = 0;
  for (int i = blk_key_cnt(node) - 1; i >= idx; --i) {
    Key_Info e = B_entry_info(node, i);
    int f = B_ins_complications(tree, &e, sib, 0);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_add_key(tree, &e, sblk, sib, 0) == -1) return -1;
    B_del_key(tree, tblk, node, int16_t(i));
    out = B_SHIFTED | B_RESYNC;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, tblk, node, idx) == -1) return -1;
      return B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  if (idx == blk_key_cnt(node)) {
    int f = B_ins_complications(tree, ki, sib, 0);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, sblk, sib, 0) == -1) return -1;
      out = B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  return out;
}

int B_node_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  int out = 0;
  // Each moved entry becomes the sibling's low_path; its old low_path turns into entry 0.
  for (int i = blk_key_cnt(node) - 1; i >= std::max<int>(idx, 0); --i) {
    Key_Info e = B_entry_info(node, i);
    int f = B_ins_complications(tree, &e, sib, -1);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_addkey_here(tree, &e, sib, -1) == -1) return -1;
    B_rmvkey_here(tree, node, int16_t(i));
    out = B_SHIFTED | B_RESYNC;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, node, idx) == -1) return -1;
      return B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  if (idx == blk_key_cnt(node)) {
    int f = B_ins_complications(tree, ki, sib, -1);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, sib, -1) == -1) return -1;
      out = B_STORED | B_SHIFTED | B_RESYNC;
    }
  }
  return out;
}

int B_right_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                    int16_t parent_idx) {
  if (parent == 0) return 0;
  int pkc = 0;
  if (const uint8_t* seen = B_glance_used(tree, parent)) {
    pkc = blk_key_cnt(seen);
  } else {
    uint8_t* p = B_get_node(tree, parent, CB_CON_SHIFT_RIGHT);
    if (!p) return -1;
    pkc = blk_key_cnt(p);
    if (B_rlse_node(tree, p, CB_CON_SHIFT_RIGHT) == -1) return -1;
  }
  // No right sibling under this parent: the node is the parent's last entry.
  if (parent_idx >= pkc - 1 || blk_right(node) == 0) return 0;
  return B_offload(tree, ki, blk, node, idx, parent, SIDE_RIGHT);
}
