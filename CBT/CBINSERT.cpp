// cbinsert: adds one key with its item, growing the tree from the root down
// to the leaf and, when the root splits, up by a new root.
//
// Keys given in order go one after another past the end of the tree, down
// its rightmost path: the path is kept (Append_Path) while the pool can grow
// and no insertion changes an interior node, and such a key takes it again
// without a descent, the steps on the way back (the resyncs) made as the
// descent makes them. It reaches the same leaf, with the same parent and
// slots, that a descent would.
#include "CBT/cbt_internal.h"

namespace {

// The leaf took the entry without any interior node losing or gaining an
// entry (its parent's may have been re-keyed in place).
bool interior_unchanged(int leaf_outcome) {
  return leaf_outcome == B_STORED || leaf_outcome == B_STORED_REKEYED;
}

// Path p leads from the tree's root to its last leaf.
bool is_current(const Ctl_Rec* ctl, const Append_Path& p) {
  return p.depth >= 1 && p.depth <= APPEND_PATH_MAX && p.depth + 1 == ctl->depth && p.blk[0] == ctl->root &&
         p.leaf == ctl->last_leaf;
}

// Path p is the rightmost one: on every level the last slot of a node with
// no right sibling, each leading to the next.
bool is_rightmost(const Tree* tree, const Append_Path& p) {
  if (!is_current(tree->ctl, p)) return false;
  for (int d = 0; d < p.depth; ++d) {
    const uint8_t* node = B_glance_node(tree, p.blk[d]);
    if (!node || blk_is_leaf(node) || blk_right(node) != 0 || p.slot[d] != blk_key_cnt(node) - 1) return false;
    const Blk_Nbr below = d + 1 < p.depth ? p.blk[d + 1] : p.leaf;
    if ((p.slot[d] < 0 ? blk_low_path(node) : ent_child(node, p.slot[d])) != below) return false;
  }
  return true;
}

// ki sorts after every entry: after the last one of the last leaf.
bool past_every_entry(const Tree* tree, const Key_Info* ki, Blk_Nbr leaf_blk) {
  const uint8_t* leaf = B_glance_node(tree, leaf_blk);
  if (!leaf || !blk_is_leaf(leaf) || blk_key_cnt(leaf) < 1) return false;
  const Key_Info e = B_entry_info(leaf, blk_key_cnt(leaf) - 1);
  return B_key_item_cmp(tree, ki->key, ki->len, ki->item, e.key, e.len, e.item) > 0;
}

// The insertion down path p: the leaf's step, then each level's resync on
// the way back up, as B_add_low_key makes them.
int append_down(Tree* tree, Key_Info* ki, const Append_Path& p, int* leaf_outcome) {
  const int last = p.depth - 1;
  int r = B_ins_node(tree, ki, p.leaf, p.blk[last], p.slot[last]);
  *leaf_outcome = r;
  for (int d = last; d >= 0; --d) {
    if (!B_needs_resync(r)) break;
    r = B_resync_parent(tree, p.blk[d], p.slot[d], d > 0 ? p.blk[d - 1] : 0, d > 0 ? p.slot[d - 1] : int16_t(0));
  }
  return r;
}

}  // namespace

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
  Append_Path& kept = ctl->append;
  int r;
  int leaf_outcome = B_FAILED;
  if (kept.valid && is_current(ctl, kept) && past_every_entry(tree, ki, kept.leaf)) {
    const Append_Path path = kept;
    r = append_down(tree, ki, path, &leaf_outcome);
    kept.valid = interior_unchanged(leaf_outcome);
  } else {
    kept.valid = false;
    Blk_Nbr low = 0;
    if (B_next_low_path(tree, ctl->root, &low) == -1) return -1;
    if (low == LEAF_LOW_PATH) {
      r = B_ins_node(tree, ki, ctl->root, 0, 0);
    } else if (low == 0) {
      B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
      return -1;
    } else {
      r = B_add_low_key(tree, ki, ctl->root, 0, 0);
      const Append_Path& went = B_descent_path(&leaf_outcome);
      if (r != -1 && interior_unchanged(leaf_outcome) && went.leaf == ctl->last_leaf && is_rightmost(tree, went)) {
        kept = went;
        kept.valid = true;
      }
    }
  }
  if (r == -1) {
    kept.valid = false;
    return -1;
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
