// Growth and removal of the root level.
//
// When the root splits, a new root takes the old one as its low_path and one
// entry for every further node of the old root's level, each keyed by the
// first entry of the leftmost leaf below it; if that new level splits too,
// the step repeats until one node stands on top.
#include "CBT/cbt_internal.h"

int B_new_root_node(Tree* tree) {
  Ctl_Rec* ctl = tree->ctl;
  Blk_Nbr n = 0;
  uint8_t* b = B_get_empty_block(tree, &n);
  if (!b) {
    cbconcode = CB_CON_MAKE_ROOT;
    return -1;
  }
  B_init_node(b, ctl->root, 0, 0, uint16_t(ctl->blksize));
  set_blk_key_cnt(b, 0);
  if (put_blk(ctl->pool_file, b, FLUSH_LATER) == -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_MAKE_ROOT);
    return -1;
  }
  ctl->root = n;
  ++ctl->depth;
  return 1;
}

int B_make_root(Tree* tree) {
  Ctl_Rec* ctl = tree->ctl;
  Pool_File* pf = ctl->pool_file;
  Blk_Nbr limit = B_walk_limit(tree);
  for (;;) {
    Blk_Nbr old = ctl->root;
    if (B_new_root_node(tree) == -1) return -1;
    Blk_Nbr c = 0;
    if (B_get_right(tree, old, &c) == -1) return -1;
    Blk_Nbr cur = ctl->root;
    uint8_t* buf = B_get_node(tree, cur, CB_CON_MAKE_ROOT);
    if (!buf) return -1;
    while (c != 0) {
      if (--limit < 0) {  // a sibling chain longer than the file loops
        rlse_blk(pf, buf);
        B_fail(CB_ERR_CORRUPT, CB_CON_MAKE_ROOT);
        return -1;
      }
      int16_t scratch = 0;
      int r = B_ins_child_key(tree, cur, buf, c, 0, 0, &scratch);
      if (r == -1) {
        rlse_blk(pf, buf);
        return -1;
      }
      if (B_happened(r, B_SPLIT)) {  // the new level split: go on in its rightmost node
        Blk_Nbr next = blk_right(buf);
        if (B_rlse_node(tree, buf, CB_CON_MAKE_ROOT) == -1) return -1;
        cur = next;
        buf = B_get_node(tree, cur, CB_CON_MAKE_ROOT);
        if (!buf) return -1;
      }
      if (B_get_right(tree, c, &c) == -1) {
        rlse_blk(pf, buf);
        return -1;
      }
    }
    if (B_rlse_node(tree, buf, CB_CON_MAKE_ROOT) == -1) return -1;
    if (ctl->root == cur) return 1;
  }
}

int B_rmv_root(Tree* tree) {
  Ctl_Rec* ctl = tree->ctl;
  Pool_File* pf = ctl->pool_file;
  Blk_Nbr old = ctl->root;
  if (old < 1 || old > ctl->last_blk) {
    B_fail(CB_ERR_GET_BLK, CB_CON_RMV_ROOT);
    return -1;
  }
  uint8_t* b = get_blk(pf, old);
  if (!b) {
    B_fail(CB_ERR_GET_BLK, CB_CON_RMV_ROOT);
    return -1;
  }
  int r = 1;
  Blk_Nbr low = blk_low_path(b);
  if (low == LEAF_LOW_PATH) {
    // A leaf root has no level below to take its place.
    rlse_blk(pf, b);
    return 1;
  }
  if (low == 0) {
    B_reshaped(ctl);
    ctl->root = 0;  // the root was released: the tree is empty
  } else {
    ctl->root = low;
    r = B_release_node(tree, old, b);
  }
  if (ctl->depth > 0) --ctl->depth;
  if (put_blk(pf, b, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_RMV_ROOT);
    return -1;
  }
  return r;
}
