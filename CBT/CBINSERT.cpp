// cbinsert: adds one key with its item, growing the tree from the root down
// to the leaf and, when the root splits, up by a new root.
#include "CBT/cbt_internal.h"

int B_ins_new_tree(Tree* tree, Key_Info* ki) {
  Ctl_Rec* ctl = tree->ctl;
  Blk_Nbr n = 0;
  uint8_t* b = B_get_empty_block(tree, &n);
  if (!b) {
    cbconcode = CB_CON_FIRST_NODE;
    return -1;
  }
  B_init_leaf(b, 0, 0, uint16_t(ctl->blksize));
  if (put_blk(ctl->pool_file, b, FLUSH_LATER) == -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_FIRST_NODE);
    return -1;
  }
  ctl->root = ctl->first_leaf = ctl->last_leaf = n;
  ctl->depth = 1;
  return B_ins_node(tree, ki, n, 0, 0) == B_STORED ? 1 : -1;
}

int B_ins_tree(Tree* tree, Key_Info* ki) {
  Ctl_Rec* ctl = tree->ctl;
  Blk_Nbr low = 0;
  if (B_next_low_path(tree, ctl->root, &low) == -1) return -1;
  int r;
  if (low == LEAF_LOW_PATH) {
    r = B_ins_node(tree, ki, ctl->root, 0, 0);
  } else if (low == 0) {
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  } else {
    r = B_add_low_key(tree, ki, ctl->root, 0, 0);
  }
  if (r == -1) return -1;
  if (B_needs_resync(r) && B_make_root(tree) == -1) return -1;
  return 1;
}

int cbinsert(Tree* tree, const void* key, int len, Item item, int dup_ok) {
  cbfcncode = CB_FCN_CBINSERT;
  if (!B_check_tree(tree)) return -1;
  // Refused without a status code: longer than the pool's buffers allow, or
  // than fits one block of this tree.
  if (!B_is_key_valid(len) || len > tree->ctl->blksize - KEY_OVERHEAD) return -1;
  if (len > 0 && !key) return -1;
  Key_Info ki;
  ki.key = static_cast<const uint8_t*>(key);
  ki.len = int16_t(len);
  ki.item = item;
  ki.dup_ok = int16_t(dup_ok != 0);
  return tree->ctl->root == 0 ? B_ins_new_tree(tree, &ki) : B_ins_tree(tree, &ki);
}
