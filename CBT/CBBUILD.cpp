// cbbuild: a whole tree from a list of keys, as their insertions one after
// another would make it.
#include "CBT/cbt_internal.h"

int cbbuild(Tree* tree, const Build_Key* keys, size_t n, uint8_t* refused) {
  cbfcncode = CB_FCN_CBINSERT;
  if (!B_check_tree(tree)) return -1;
  if (tree->ctl->root != 0) {
    B_fail(CB_ERR_BAD_TREE, CB_CON_INS_NODE);
    return -1;
  }
  for (size_t i = 0; i < n; ++i) {
    refused[i] = 0;
    cberrcode = CB_ERR_NONE;  // a key refused for its length sets no code
    if (cbinsert(tree, keys[i].key, keys[i].len, keys[i].item, 0) == 1) continue;
    if (cberrcode != CB_ERR_DUP_KEY) return -1;
    refused[i] = 1;
  }
  return 1;
}

uint64_t cbbuild_memory(size_t n, uint64_t key_bytes, int16_t blksize) {
  // The insertions' pool: every block of the tree, its nodes at least half full.
  const uint64_t usable = uint64_t(blksize > int16_t(BLK_HDR) ? blksize - int16_t(BLK_HDR) : 1) / 2;
  return (uint64_t(n) * LEAF_ENT + key_bytes) / (usable ? usable : 1) * 2 * uint64_t(blksize) + uint64_t(blksize);
}
