// Left offload: entries from the front of a full node go to the end of its
// left sibling under the same parent, one at a time, until the new entry fits
// (or itself goes to the sibling when its place is first). The node's own
// lowest key changes, so its parent entry goes and B_resync_parent
// re-creates it, or, when the new entry was stored on the way, the entry is
// re-keyed in place at once, to the same bytes; the parent then lacks
// nothing and is not resynced.
#include "CBT/cbt_internal.h"

namespace {

// Entry i of interior node p re-keyed in place by the lowest key below its
// child (B_rekey_here): 1, 0 when it cannot be, -1 on failure. A child that
// is a leaf the caller holds (`held`) gives its first key as it stands.
int rekey_child(Tree* tree, uint8_t* p, int i, const uint8_t* held, int16_t context) {
  if (held && blk_is_leaf(held) && blk_key_cnt(held) >= 1) {
    const Key_Info first = B_entry_info(held, 0);
    return B_rekey_here(tree, p, int16_t(i), &first);
  }
  uint8_t* leaf = nullptr;
  Key_Info ki;
  ki.dup_ok = 1;
  ki.child = ent_child(p, i);
  if (B_first_key_below(tree, ki.child, &leaf, &ki, context) == -1) return -1;
  const int done = B_rekey_here(tree, p, int16_t(i), &ki);
  return B_rlse_node(tree, leaf, context) == -1 ? -1 : done;
}

}  // namespace

// One repair can run several offloads against one parent, so the entry for
// a node is looked up by its child rather than trusted to sit at the index
// the caller had: an entry that already went is not removed twice, and no
// other node's entry is touched.
int B_rmv_child_entry(Tree* tree, Blk_Nbr parent, Blk_Nbr child, const uint8_t* held, bool settled, bool* rekeyed,
                      int16_t context) {
  *rekeyed = false;
  uint8_t* p = B_get_node(tree, parent, context);
  if (!p) return -1;
  if (!blk_is_leaf(p)) {
    for (int i = 0; i < blk_key_cnt(p); ++i) {
      if (ent_child(p, i) == child) {
        const int kept = settled ? rekey_child(tree, p, i, held, context) : 0;
        if (kept == -1) {
          B_rlse_node(tree, p, context);
          return -1;
        }
        if (kept == 0) B_rmvkey_here(tree, p, int16_t(i));
        *rekeyed = kept == 1;
        return B_put_node(tree, p, FLUSH_LATER, context);
      }
    }
  }
  return B_rlse_node(tree, p, context);
}

int B_leaf_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  Blk_Nbr tblk = blk_right(sib);
  Blk_Nbr sblk = blk_left(node);
  int out = B_UNSHIFTED;
  while (idx > 0) {
    Key_Info e = B_entry_info(node, 0);
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, &e, sib, at);
    if (f == -1) return -1;
    if (f == 1) break;
    if (B_add_key(tree, &e, sblk, sib, at) == -1) return -1;
    // A cursor on the moved entry goes with it.
    B_move_cursors(tree, tblk, 0, 1, sblk, at);
    B_del_key(tree, tblk, node, 0);
    --idx;
    out = B_SHIFTED;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, tblk, node, idx) == -1) return -1;
      return B_STORED_SHIFTING;
    }
  }
  if (idx == 0) {
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, ki, sib, at);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_add_key(tree, ki, sblk, sib, at) == -1) return -1;
      out = B_STORED_SHIFTING;
    }
  }
  return out;
}

int B_node_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib) {
  int out = B_UNSHIFTED;
  // The low_path moves, keyed by the first entry below it; entry 0's child
  // becomes the new low_path.
  while (idx > -1) {
    Key_Info low;
    low.dup_ok = 1;
    low.child = blk_low_path(node);
    uint8_t* leaf = nullptr;
    if (B_first_key_below(tree, low.child, &leaf, &low, CB_CON_SHIFT_LEFT) == -1) return -1;
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, &low, sib, at);
    if (f == 0 && B_addkey_here(tree, &low, sib, at) == -1) f = -1;
    if (B_rlse_node(tree, leaf, CB_CON_SHIFT_LEFT) == -1 || f == -1) return -1;
    if (f == 1) break;
    B_rmvkey_here(tree, node, -1);
    --idx;
    out = B_SHIFTED;
    f = B_ins_complications(tree, ki, node, idx);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, node, idx) == -1) return -1;
      return B_STORED_SHIFTING;
    }
  }
  // Needs a new child that sorts below the node's low_path and does not fit
  // there. No insertion into a sound tree makes one: new children lie right
  // of the low_path subtree, and once the loop has moved the low_path out
  // the new child always fits as the new one (it costs the bytes of the
  // entry 0 that just left).
  if (idx == -1) {
    int16_t at = blk_key_cnt(sib);
    int f = B_ins_complications(tree, ki, sib, at);
    if (f == -1) return -1;
    if (f == 0) {
      if (B_addkey_here(tree, ki, sib, at) == -1) return -1;
      out = B_STORED_SHIFTING;
    }
  }
  return out;
}

int B_left_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx) {
  Blk_Nbr sblk = blk_left(node);
  if (parent == 0 || parent_idx <= -1 || sblk == 0) return B_UNSHIFTED;  // no left sibling under this parent

  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* sib = B_get_node(tree, sblk, CB_CON_SHIFT_LEFT);
  if (!sib) return -1;
  if (blk_is_leaf(sib) != blk_is_leaf(node)) {
    rlse_blk(pf, sib);
    B_fail(CB_ERR_CORRUPT, CB_CON_SHIFT_LEFT);
    return -1;
  }
  Blk_Nbr tblk = blk_right(sib);
  int r = blk_is_leaf(node) ? B_leaf_left_offload(tree, ki, node, idx, sib)
                            : B_node_left_offload(tree, ki, node, idx, sib);
  // A leaf that took the new entry on the way changes no further before
  // the parent's resync: its entry there can be re-keyed at once.
  const bool settled = r == B_STORED_SHIFTING && blk_is_leaf(node);
  bool rekeyed = false;
  if ((r == B_SHIFTED || r == B_STORED_SHIFTING) &&
      B_rmv_child_entry(tree, parent, tblk, tblk == blk ? node : nullptr, settled, &rekeyed, CB_CON_SHIFT_LEFT) == -1)
    r = -1;
  r = B_offload_outcome(r, rekeyed);
  if (put_blk(pf, sib, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_SHIFT_LEFT);
    return -1;
  }
  return r;
}
