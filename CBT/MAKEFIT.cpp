// Room for an entry that does not fit its node: shift into the right sibling,
// then into the left one, and only then split the node in two.
//
// A split balances the byte sizes of the two halves (slots and key bytes,
// shared bytes counted once), moving the split point one entry at a time
// while that brings the halves closer and the growing side stays below the
// usable size. The new node is linked in to the right and left without a
// parent entry: the caller's B_resync_parent adds it.
#include <cstdlib>

#include "CBT/cbt_internal.h"

namespace {

int space(const uint8_t* node, int first, int last) { return B_calc_key_space(node, first, last); }

bool key_eq(const Tree* tree, const Key_Info* ki, const uint8_t* node, int i) {
  return B_node_keycmp(tree, ki, node, int16_t(i)) == 1;
}

// What the new right node gains when the split point moves left past entry n - 1.
int right_cost(const Tree* tree, const Key_Info* ki, const uint8_t* node, int idx, int n) {
  int kc = blk_key_cnt(node);
  int j = n - 1;
  if (blk_is_leaf(node)) {
    bool shared = n == idx ? key_eq(tree, ki, node, j) : B_shares_key(node, j, n);
    return LEAF_ENT + (shared ? 0 : ent_key_len(node, j));
  }
  // Interior: the entry that was the new node's low_path turns ordinary.
  if (n == idx) return NODE_ENT + (n < kc && key_eq(tree, ki, node, n) ? 0 : ki->len);
  bool shared = n + 1 == idx ? key_eq(tree, ki, node, n) : n + 1 < kc && B_shares_key(node, n, n + 1);
  return NODE_ENT + (shared ? 0 : ent_key_len(node, n));
}

// What the old node gains when the split point moves right past entry n.
int left_cost(const Tree* tree, const Key_Info* ki, const uint8_t* node, int idx, int n) {
  bool shared = n == idx ? key_eq(tree, ki, node, n) : n > 0 && B_shares_key(node, n - 1, n);
  return blk_ent_size(node) + (shared ? 0 : ent_key_len(node, n));
}

// What stays or goes right of a split point n (the interior entry at n becomes
// the new node's low_path and drops its key).
int right_part(const uint8_t* node, int n) {
  int kc = blk_key_cnt(node);
  return blk_is_leaf(node) ? space(node, n, kc - 1) : space(node, n + 1, kc - 1);
}

// The slot and key bytes the new entry adds to the part ending at idx - 1.
int new_entry_cost(const Tree* tree, const Key_Info* ki, const uint8_t* node, int idx) {
  bool shared = idx > 0 && key_eq(tree, ki, node, idx - 1);
  return blk_ent_size(node) + (shared ? 0 : ki->len);
}

}  // namespace

int B_new_right_sib(Tree* tree, Blk_Nbr blk, uint8_t* node) {
  Ctl_Rec* ctl = tree->ctl;
  Blk_Nbr n = 0;
  uint8_t* nb = B_get_empty_block(tree, &n);
  if (!nb) return -1;
  Blk_Nbr right = blk_right(node);
  bool leaf = blk_is_leaf(node);
  if (leaf) B_init_leaf(nb, blk, right, uint16_t(ctl->blksize));
  else B_init_node(nb, blk_low_path(node), blk, right, uint16_t(ctl->blksize));
  if (put_blk(ctl->pool_file, nb, FLUSH_LATER) == -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_EMPTY_BLOCK);
    return -1;
  }
  if (right == 0) {
    if (leaf) ctl->last_leaf = n;
  } else if (B_fix_left(tree, right, n) == -1) {
    return -1;
  }
  set_blk_right(node, n);
  return 1;
}

int B_split_keep_right(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                       int16_t parent_idx) {
  const int kc = blk_key_cnt(node);
  const int lim = tree->ctl->blksize - int(BLK_HDR);
  int n = idx;
  int L = space(node, 0, n - 1);
  int x = 0;  // interior: the new child becomes the new node's low_path
  if (blk_is_leaf(node)) x = LEAF_ENT + (idx < kc && key_eq(tree, ki, node, idx) ? 0 : ki->len);
  int R = space(node, idx, kc - 1) + x;
  while (L > R && n > 1) {
    int m = right_cost(tree, ki, node, idx, n);
    if (R + m >= lim) break;
    if (std::abs(L - R) <= std::abs(L - (R + m))) break;
    --n;
    R += m;
    L = space(node, 0, n - 1);
  }
  if (B_new_right_sib(tree, blk, node) == -1) return -1;
  if (B_move_right(tree, blk, int16_t(kc - n)) == -1) return -1;
  if (B_ins_node(tree, ki, blk_right(node), parent, parent_idx) == -1) return -1;
  return B_STORED | B_SPLIT | B_RESYNC;
}

int B_split_keep_left(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                      int16_t parent_idx) {
  const int kc = blk_key_cnt(node);
  const int lim = tree->ctl->blksize - int(BLK_HDR);
  int n = idx;
  int L = space(node, 0, idx - 1) + new_entry_cost(tree, ki, node, idx);
  int R = right_part(node, idx);
  while (L < R && n < kc) {
    int m = left_cost(tree, ki, node, idx, n);
    if (L + m >= lim) break;
    if (std::abs(R - L) <= std::abs(R - (L + m))) break;
    ++n;
    L += m;
    R = right_part(node, n);
  }
  // The new node takes at least one entry.
  if (n >= kc) n = kc - 1;
  if (B_new_right_sib(tree, blk, node) == -1) return -1;
  if (B_move_right(tree, blk, int16_t(kc - n)) == -1) return -1;
  if (B_ins_node(tree, ki, blk, parent, parent_idx) == -1) return -1;
  return B_STORED | B_SPLIT | B_RESYNC;
}

int B_split_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                 int16_t parent_idx) {
  // Splits reach into each other only through a new entry that fit nowhere.
  int& splits = tree->ins.splits;
  if (idx < 0 || idx > blk_key_cnt(node) || splits >= 4) {
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  }
  ++splits;
  int L = space(node, 0, idx - 1);
  int R = right_part(node, idx);
  int r;
  if (L > R) {
    r = B_split_keep_right(tree, ki, blk, node, idx, parent, parent_idx);
  } else {
    unsigned with_new = unsigned(L + new_entry_cost(tree, ki, node, idx));
    if (with_new < unsigned(tree->ctl->blksize - int(BLK_HDR)))
      r = B_split_keep_left(tree, ki, blk, node, idx, parent, parent_idx);
    else
      r = B_split_keep_right(tree, ki, blk, node, idx, parent, parent_idx);
  }
  --splits;
  return r;
}

int B_make_key_fit(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx) {
  const int r = B_right_offload(tree, ki, blk, node, idx, parent, parent_idx);
  if (r == B_FAILED || (r & B_STORED)) return r;
  const int l = B_left_offload(tree, ki, blk, node, idx, parent, parent_idx);
  if (l == B_FAILED) return l;
  // What went right stays in the outcome: entries that went there took the
  // sibling's parent entry away, whatever the left offload did with its own.
  if (l & B_STORED) return l | r;
  const int shifted = r | l;

  // Entries may have left the node: find the place again, below the
  // low_path included.
  B_key_info_loc(tree, ki, node, &idx);
  if (!blk_is_leaf(node) && idx == 0) {
    int c = 0;
    if (B_cmp_low_path(tree, ki, node, &c) == -1) return -1;
    if (c < 0) idx = -1;
  }
  int f = B_ins_complications(tree, ki, node, idx);
  if (f == -1) return -1;
  if (f == 0) {
    if (B_add_key(tree, ki, blk, node, idx) == -1) return -1;
    return B_STORED | shifted;
  }
  // A new low_path that does not fit would have to become an ordinary entry,
  // which misroutes searches; insertion never gets here.
  if (!blk_is_leaf(node) && idx == -1) {
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  }
  const int split = B_split_node(tree, ki, blk, node, idx, parent, parent_idx);
  return split == B_FAILED ? split : split | shifted;
}
