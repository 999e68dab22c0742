// cbinsert: adds one key with its item, growing the tree from the root down
// to the leaf and, when the root splits, up by a new root.
//
// An insertion takes a path from the root to a leaf (the handle's
// Ins_Path), stores the entry there and resyncs the levels above on the way
// back up (B_ins_down). The path is found by a descent (B_descend), the
// plain path, with one exception, the fast path: keys given in order go one
// after another past the end of the tree, down its rightmost path, so the
// control record keeps a copy of the last rightmost path taken for as long
// as the tree's shape stays as it was (Ctl_Rec::shape). While the pool can
// still grow (pool_can_grow), a key past every entry takes that copy
// without a descent; it reaches the same leaf, with the same parents and
// slots, that a descent would, which the test builds check on every use.
#include "CBT/cbt_internal.h"

void B_copy_path(Ins_Path* to, const Ins_Path& from) {
  to->depth = from.depth;
  for (int d = 0; d < from.depth; ++d) {
    to->blk[d] = from.blk[d];
    to->slot[d] = from.slot[d];
  }
  to->leaf = from.leaf;
  to->rightmost = from.rightmost;
}

bool B_same_path(const Ins_Path& a, const Ins_Path& b) {
  if (a.depth != b.depth || a.leaf != b.leaf || a.rightmost != b.rightmost) return false;
  for (int d = 0; d < a.depth; ++d)
    if (a.blk[d] != b.blk[d] || a.slot[d] != b.slot[d]) return false;
  return true;
}

namespace {

// The kept rightmost path takes ki: it still holds, and ki sorts after the
// last entry of its leaf (glanced at: the pool can still grow), so after
// every entry of the tree.
bool kept_path_takes(const Tree* tree, const Key_Info* ki) {
  const Ctl_Rec* ctl = tree->ctl;
  if (ctl->kept_shape != ctl->shape) return false;
  const uint8_t* leaf = B_glance_node(tree, ctl->kept.leaf);
  if (!leaf || !blk_is_leaf(leaf) || blk_key_cnt(leaf) < 1) return false;
  const Key_Info e = B_entry_info(leaf, blk_key_cnt(leaf) - 1);
  return B_key_item_cmp(tree, ki->key, ki->len, ki->item, e.key, e.len, e.item) > 0;
}

}  // namespace

int B_ins_down(Tree* tree, Key_Info* ki, const Ins_Path& path) {
  const int top = path.depth - 1;
  int r = B_ins_node(tree, ki, path.leaf, top >= 0 ? path.blk[top] : 0, top >= 0 ? path.slot[top] : int16_t(0));
  for (int d = top; d >= 0 && B_needs_resync(r); --d)
    r = B_resync_parent(tree, path.blk[d], path.slot[d], d > 0 ? path.blk[d - 1] : 0,
                        d > 0 ? path.slot[d - 1] : int16_t(0));
  return r;
}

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
  Ins_Path& path = tree->ins.path;
  if (pool_can_grow(ctl->pool_file->pool) && kept_path_takes(tree, ki)) {
    // The fast path: the kept rightmost path.
    B_copy_path(&path, ctl->kept);
    if constexpr (kCheckFastPaths) {
      Ins_Path descent;
      B_check_same(B_descend(tree, ki, &descent) == 1 && B_same_path(descent, path),
                   "the kept rightmost path is not the one a descent takes");
    }
  } else if (B_descend(tree, ki, &path) == -1) {  // the plain path
    return -1;
  }
  const uint64_t shape = ctl->shape;
  const int r = B_ins_down(tree, ki, path);
  if (r == -1) return -1;
  // A rightmost path is kept while the tree keeps its shape: this
  // insertion changed no interior node (but perhaps re-keyed one in place).
  if (path.rightmost && path.leaf == ctl->last_leaf && ctl->shape == shape && ctl->kept_shape != shape) {
    B_copy_path(&ctl->kept, path);
    ctl->kept_shape = shape;
  }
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
