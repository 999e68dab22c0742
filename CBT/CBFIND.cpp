// Lookup: the descent that puts the cursor on the first entry at or after a
// key and item, and cbfind on top of it.
#include "CBT/cbt_internal.h"

int B_find_leaf(Tree* tree, const uint8_t* key, int16_t len, Item item) {
  if (tree->ctl->root == 0) {
    B_cur_end(tree);
    return CUR_END;
  }
  Blk_Nbr n = tree->ctl->root, limit = B_walk_limit(tree);
  for (Blk_Nbr level = 0;; level++) {
    if (level > limit) {  // child pointers lead back up
      B_fail(CB_ERR_CORRUPT, CB_CON_FIND_LEAF);
      return -1;
    }
    uint8_t* block = B_get_node(tree, n, CB_CON_FIND_LEAF);
    if (!block) return -1;
    int16_t p;
    int r = B_loc_key(tree, key, len, item, block, &p);
    if (blk_is_leaf(block)) {
      Blk_Nbr right = blk_right(block);
      if (B_rlse_node(tree, block, CB_CON_FIND_LEAF) != 1) return -1;
      if (r != 1) B_cur_set(tree, n, p);
      else if (right == 0) {
        B_cur_end(tree);
        return CUR_END;
      } else {
        B_cur_set(tree, right, 0);
      }
      return CUR_ON;
    }
    if (r == 0) n = ent_child(block, p);
    else n = p == 0 ? blk_low_path(block) : ent_child(block, p - 1);
    if (B_rlse_node(tree, block, CB_CON_FIND_LEAF) != 1) return -1;
  }
}

int cbfind(Tree* tree, const void* key, int len, Item* item) {
  cbfcncode = CB_FCN_CBFIND;
  if (!B_check_tree(tree)) return -1;
  const uint8_t* k = static_cast<const uint8_t*>(key);
  int r = B_find_leaf(tree, k, int16_t(len), 0);
  if (r != CUR_ON) return r;
  B_cur_item(tree, item);
  return B_cur_key_match(tree, k, int16_t(len)) == 1 ? 2 : 3;
}
