// Moving the cursor to the first entry of the tree.
#include "CBT/cbt_internal.h"

// The -1 values match no block or entry, so a cursor past the end cannot be taken for a position.
void B_cur_end(Tree* tree) {
  tree->cur_state = CUR_END;
  tree->cur_blk = -1;
  tree->cur_idx = -1;
}

void B_cur_set(Tree* tree, Blk_Nbr blk, int16_t idx) {
  tree->cur_state = CUR_ON;
  tree->cur_blk = blk;
  tree->cur_idx = idx;
  // B_cur_next counts leaf crossings here to detect a looping chain, so each new position restarts
  // the count.
  tree->cur_hops = 0;
}

// A root of 0 means an empty tree, which has no first leaf to stand on.
int B_cur_first(Tree* tree) {
  if (tree->ctl->root == 0) {
    B_cur_end(tree);
    return CUR_END;
  }
  B_cur_set(tree, tree->ctl->first_leaf, 0);
  return CUR_ON;
}

int cbhead(Tree* tree, Item* item) {
  cbfcncode = CB_FCN_CBHEAD;
  if (!B_check_tree(tree)) return -1;
  int r = B_cur_first(tree);
  if (r != CUR_ON) return r;
  return B_cur_item(tree, item);
}
