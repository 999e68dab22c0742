// Moving the cursor to the next entry along the leaf chain.
#include "CBT/cbt_internal.h"

int B_cur_next(Tree* tree) {
  if (tree->cur_state == CUR_END) return CUR_END;
  if (tree->cur_state == CUR_UNSET) return B_cur_first(tree);
  uint8_t* leaf = B_get_node(tree, tree->cur_blk, CB_CON_NEXT_KEY);
  if (!leaf) return -1;
  Blk_Nbr blk = tree->cur_blk;
  int16_t idx = tree->cur_idx;
  bool crossed = false;
  // Past the leaf's last entry (also when the leaf is empty) the walk goes on
  // in the right sibling.
  if (idx + 1 >= blk_key_cnt(leaf)) {
    blk = blk_right(leaf);
    idx = 0;
    crossed = true;
    if (blk != 0 && tree->cur_hops >= B_walk_limit(tree)) {  // the chain loops
      rlse_blk(tree->ctl->pool_file, leaf);
      B_fail(CB_ERR_CORRUPT, CB_CON_NEXT_KEY);
      return -1;
    }
  } else {
    idx++;
  }
  if (B_rlse_node(tree, leaf, CB_CON_NEXT_KEY) != 1) return -1;
  if (blk == 0) {
    B_cur_end(tree);
    return CUR_END;
  }
  if (crossed) tree->cur_hops++;
  tree->cur_blk = blk;
  tree->cur_idx = idx;
  return CUR_ON;
}

int cbnext(Tree* tree, Item* item) {
  cbfcncode = CB_FCN_CBNEXT;
  if (!B_check_tree(tree)) return -1;
  int r = B_cur_next(tree);
  if (r != CUR_ON) return r;
  return B_cur_item(tree, item);
}
