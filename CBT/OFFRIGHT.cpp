// Right offload: entries from the end of a full node go to the front of its
// right sibling under the same parent, one at a time, until the new entry
// fits (or itself goes to the sibling when its place is last). The sibling's
// lowest key changes, so its parent entry goes and B_resync_parent
// re-creates it, or, when the new entry was stored on the way, the entry is
// re-keyed in place at once, to the same bytes; the parent then lacks
// nothing and is not resynced.
#include <algorithm>

#include "CBT/cbt_internal.h"

int B_leaf_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  Blk_Nbr tblk = blk_left(sib);
  Blk_Nbr sblk = blk_right(node);
  int out = B_UNSHIFTED;
  for (int i = blk_key_cnt(node) - 1; i >= idx; --i) {
    Key_Info e = B_entry_info(node, i);
    int f = B_ins_complications(tree, &e, sib, 0);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_add_key(tree, &e, sblk, sib, 0) == -1) return -1;
    B_del_key(tree, tblk, node, int16_t(i));
    out = B_SHIFTED;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, tblk, node, idx) == -1) return -1;
      return B_STORED_SHIFTING;
    }
  }
  if (idx == blk_key_cnt(node)) {
    int f = B_ins_complications(tree, ki, sib, 0);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, sblk, sib, 0) == -1) return -1;
      out = B_STORED_SHIFTING;
    }
  }
  return out;
}

int B_node_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  int out = B_UNSHIFTED;
  // Each moved entry becomes the sibling's low_path; its old low_path turns into entry 0.
  for (int i = blk_key_cnt(node) - 1; i >= std::max<int>(idx, 0); --i) {
    Key_Info e = B_entry_info(node, i);
    int f = B_ins_complications(tree, &e, sib, -1);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_addkey_here(tree, &e, sib, -1) == -1) return -1;
    B_rmvkey_here(tree, node, int16_t(i));
    out = B_SHIFTED;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, node, idx) == -1) return -1;
      return B_STORED_SHIFTING;
    }
  }
  if (idx == blk_key_cnt(node)) {
    int f = B_ins_complications(tree, ki, sib, -1);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, sib, -1) == -1) return -1;
      out = B_STORED_SHIFTING;
    }
  }
  return out;
}

int B_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, Blk_Nbr parent, int16_t parent_idx) {
  if (parent == 0) return B_UNSHIFTED;
  uint8_t* p = B_get_node(tree, parent, CB_CON_SHIFT_RIGHT);
  if (!p) return -1;
  int pkc = blk_key_cnt(p);
  if (B_rlse_node(tree, p, CB_CON_SHIFT_RIGHT) == -1) return -1;
  Blk_Nbr sblk = blk_right(node);
  if (parent_idx >= pkc - 1 || sblk == 0) return B_UNSHIFTED;  // no right sibling under this parent

  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* sib = B_get_node(tree, sblk, CB_CON_SHIFT_RIGHT);
  if (!sib) return -1;
  if (blk_is_leaf(sib) != blk_is_leaf(node)) {
    rlse_blk(pf, sib);
    B_fail(CB_ERR_CORRUPT, CB_CON_SHIFT_RIGHT);
    return -1;
  }
  int r = blk_is_leaf(node) ? B_leaf_right_offload(tree, ki, node, idx, sib)
                            : B_node_right_offload(tree, ki, node, idx, sib);
  // A leaf that took the new entry on the way changes no further before
  // the parent's resync: the sibling's entry there can be re-keyed at once.
  const bool settled = r == B_STORED_SHIFTING && blk_is_leaf(node);
  bool rekeyed = false;
  if ((r == B_SHIFTED || r == B_STORED_SHIFTING) &&
      B_rmv_child_entry(tree, parent, sblk, sib, settled, &rekeyed, CB_CON_SHIFT_RIGHT) == -1)
    r = -1;
  r = B_offload_outcome(r, rekeyed);
  if (put_blk(pf, sib, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_SHIFT_RIGHT);
    return -1;
  }
  return r;
}
