// Removal of an entry from a node, and the release of a node that leaves the
// tree: unlinked from its level and put at the head of the released chain.
#include "CBT/cbt_internal.h"

void B_del_key(Tree* tree, Blk_Nbr blk, uint8_t* node, int16_t idx) {
  B_rmvkey_here(tree, node, idx);
  if (!blk_is_leaf(node)) return;
  // Cursors after the entry step down with their entries; one left past the
  // last entry goes on to the next leaf, or past the end of the tree.
  B_move_cursors(tree, blk, idx + 1, INT16_MAX, blk, -1);
  int kc = blk_key_cnt(node);
  if (blk_right(node) != 0) B_move_cursors(tree, blk, kc, kc + 1, blk_right(node), -kc);
  else B_end_cursors(tree, blk, kc);
}

int B_release_node(Tree* tree, Blk_Nbr blk, uint8_t* node) {
  Ctl_Rec* ctl = tree->ctl;
  B_reshaped(ctl);  // a node leaves the tree
  Blk_Nbr left = blk_left(node);
  Blk_Nbr right = blk_right(node);
  if (blk_is_leaf(node)) {
    if (left == 0) ctl->first_leaf = right;
    if (right == 0) ctl->last_leaf = left;
  }
  if (left != 0 && B_fix_right(tree, left, right) == -1) return -1;
  if (right != 0 && B_fix_left(tree, right, left) == -1) return -1;
  set_blk_left(node, ctl->empty_list);
  set_blk_low_path(node, 0);
  ctl->empty_list = blk;
  return 1;
}

int B_del_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, Blk_Nbr parent, int16_t parent_idx) {
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* node = B_get_node(tree, blk, CB_CON_DEL_KEY);
  if (!node) return -1;
  int16_t i = 0;
  if (B_key_info_loc(tree, ki, node, &i) != 0) {
    rlse_blk(pf, node);
    B_fail(CB_ERR_NOT_FOUND, CB_CON_DEL_KEY);
    return -1;
  }
  int kc = blk_key_cnt(node);
  bool keeps = blk_is_leaf(node) ? kc > 1 : kc > 0;
  B_del_key(tree, blk, node, i);
  int r = 1;
  if (!keeps) {
    if (B_release_node(tree, blk, node) == -1) {
      rlse_blk(pf, node);
      return -1;
    }
    r = 3;
  } else if (B_calc_used_space(tree, node) < B_join_threshold(tree)) {
    int c = B_compress_tree(tree, parent, parent_idx);
    if (c == -1 || c == 3) r = c;
  }
  if (put_blk(pf, node, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_DEL_KEY);
    return -1;
  }
  return r;
}
