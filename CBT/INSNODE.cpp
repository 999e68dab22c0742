// Insertion into one node and the repair of a parent level.
//
// B_ins_node stores the entry or hands a full node to B_make_key_fit. When a
// node below was split or exchanged entries with a sibling (B_needs_resync),
// B_resync_parent re-creates the parent entries its children lack, each
// keyed by the first entry of the leftmost leaf below that child.
#include "CBT/cbt_internal.h"

namespace {

// With dup_ok 0 an equal key may also sit across a leaf boundary: entry 0 of
// the right sibling when the key goes last, the left sibling's last entry
// when it goes first. 1 when it does, 0 when not, -1 on failure.
int dup_in_sibling(Tree* tree, const Key_Info* ki, const uint8_t* leaf, int idx) {
  int kc = blk_key_cnt(leaf);
  Blk_Nbr sib = 0;
  if (idx == kc && blk_right(leaf) != 0) sib = blk_right(leaf);
  else if (idx == 0 && blk_left(leaf) != 0) sib = blk_left(leaf);
  if (sib == 0) return 0;
  auto dup_in = [&](const uint8_t* b) {
    const int n = blk_key_cnt(b);
    return blk_is_leaf(b) && n > 0 ? B_node_keycmp(tree, ki, b, int16_t(sib == blk_right(leaf) ? 0 : n - 1)) : 0;
  };
  if (const uint8_t* seen = B_glance_used(tree, sib)) return dup_in(seen);
  uint8_t* b = B_get_node(tree, sib, CB_CON_INS_NODE);
  if (!b) return -1;
  const int dup = dup_in(b);
  if (B_rlse_node(tree, b, CB_CON_INS_NODE) == -1) return -1;
  return dup;
}

}  // namespace

int B_ins_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, Blk_Nbr parent, int16_t parent_idx) {
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* node = B_get_node(tree, blk, CB_CON_INS_NODE);
  if (!node) return -1;
  // A node without room for the entry offloads into its siblings: their
  // lines come from memory while it is searched.
  if (B_calc_free_space(tree, node) < blk_ent_size(node) + ki->len) {
    if (blk_right(node) > 0) prefetch_blk(pf, blk_right(node));
    if (blk_left(node) > 0) prefetch_blk(pf, blk_left(node));
  }
  int16_t i = 0;
  Key_Near near;
  if (B_key_info_loc_near(tree, ki, node, &i, &near) == 0) {
    rlse_blk(pf, node);
    B_fail(CB_ERR_DUP_PAIR, CB_CON_INS_NODE);
    return -1;
  }
  if (!blk_is_leaf(node) && i == 0) {
    int c = 0;
    if (B_cmp_low_path(tree, ki, node, &c) == -1) {
      rlse_blk(pf, node);
      return -1;
    }
    if (c == 0) {
      rlse_blk(pf, node);
      B_fail(CB_ERR_DUP_PAIR, CB_CON_INS_NODE);
      return -1;
    }
    if (c < 0) i = -1;  // the new child goes below everything: it becomes the low_path
  }
  const bool leaf = blk_is_leaf(node);
  if (leaf) {
    int dup = B_dup_near(tree, ki, node, i, near) ? 1 : ki->dup_ok ? 0 : dup_in_sibling(tree, ki, node, i);
    if (dup != 0) {
      rlse_blk(pf, node);
      if (dup == 1) B_fail(CB_ERR_DUP_KEY, CB_CON_INS_NODE);
      return -1;
    }
  }
  int f, r = B_FAILED;
  {
    // Equal keys refused, the key differs from both neighbours of slot i:
    // the fit test and the store there need not compare again.
    Apart_Scope apart(ki, leaf && !ki->dup_ok ? node : nullptr, i);
    f = B_ins_complications(tree, ki, node, i);
    if (f == 0) r = B_add_key(tree, ki, blk, node, i);
  }
  if (f == -1) {
    rlse_blk(pf, node);
    return -1;
  }
  if (f == 0) {
    if (r != B_STORED) {
      put_blk(pf, node, FLUSH_LATER);
      return r;
    }
    return B_put_node(tree, node, FLUSH_LATER, CB_CON_INS_NODE) == 1 ? B_STORED : -1;
  }
  r = B_make_key_fit(tree, ki, blk, node, i, parent, parent_idx);
  if (put_blk(pf, node, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_INS_NODE);
    return -1;
  }
  return r;
}

int B_add_key(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx) {
  if (B_addkey_here(tree, ki, node, idx) == -1) return -1;
  tree->ins.stored_node = node;
  tree->ins.stored_idx = idx;
  if (blk_is_leaf(node)) B_move_cursors(tree, blk, idx, INT16_MAX, blk, 1);
  return B_STORED;
}

int B_ins_complications(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx) {
  int kc = blk_key_cnt(node);
  bool leaf = blk_is_leaf(node);
  if ((leaf && kc == 0) || (!leaf && kc == -1)) return 0;
  if (leaf || idx >= 0) return B_key_fit(tree, ki, node, idx, 0, kc - 1) ? 0 : 1;
  // The old low_path would become entry 0: that entry is what must fit.
  uint8_t* leafb = nullptr;
  Key_Info low;
  low.dup_ok = ki->dup_ok;
  low.child = blk_low_path(node);
  if (B_first_key_below(tree, low.child, &leafb, &low, CB_CON_INS_NODE) == -1) return -1;
  int fits = B_key_fit(tree, &low, node, 0, 0, kc - 1);
  if (B_rlse_node(tree, leafb, CB_CON_INS_NODE) == -1) return -1;
  return fits ? 0 : 1;
}

int B_ins_child_key(Tree* tree, Blk_Nbr blk, uint8_t* node, Blk_Nbr child, Blk_Nbr parent,
                    int16_t parent_idx, int16_t* idx) {
  uint8_t* leaf = nullptr;
  Key_Info ki;
  ki.dup_ok = 1;
  ki.child = child;
  if (B_first_key_below(tree, child, &leaf, &ki, CB_CON_RESYNC) == -1) return -1;
  Ins_State& ins = tree->ins;
  ins.stored_node = nullptr;
  int r = B_ins_node(tree, &ki, blk, parent, parent_idx);
  if (r == -1) {
    rlse_blk(tree->ctl->pool_file, leaf);
    return -1;
  }
  // Where the entry now lies in this node: key_cnt or 0 when it went to a
  // sibling. Stored in this node, the last store says where (the slot still
  // leads to the child: nothing moved it since), as a search would.
  const int16_t at = ins.stored_idx;
  if (ins.stored_node == node && at >= 0 && at < blk_key_cnt(node) && ent_child(node, at) == child) {
    *idx = at;
    if constexpr (kCheckFastPaths) {
      int16_t found = -1;
      B_check_same(B_key_info_loc(tree, &ki, node, &found) == 0 && found == at,
                   "the last store is not where a search finds the entry");
    }
  } else {
    B_key_info_loc(tree, &ki, node, idx);
  }
  if (B_rlse_node(tree, leaf, CB_CON_RESYNC) == -1) return -1;
  return r;
}

int B_resync_parent(Tree* tree, Blk_Nbr blk, int16_t idx, Blk_Nbr parent, int16_t parent_idx) {
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* node = B_get_node(tree, blk, CB_CON_RESYNC);
  if (!node) return -1;
  int result = B_STORED;
  auto fail = [&]() {
    rlse_blk(pf, node);
    return -1;
  };
  if (blk_is_leaf(node)) {
    B_fail(CB_ERR_CORRUPT, CB_CON_RESYNC);
    return fail();
  }

  // The first child at or after idx that the node does not reference.
  int s = idx - 1 < -1 ? -1 : idx - 1;
  int kc = blk_key_cnt(node);
  if (s >= kc) s = kc - 1;
  Blk_Nbr c = 0;
  if (B_get_right(tree, s == -1 ? blk_low_path(node) : ent_child(node, s), &c) == -1) return fail();
  ++s;
  if (s < kc && c == ent_child(node, s)) {
    if (B_get_right(tree, c, &c) == -1) return fail();
    ++s;
  }
  // The next child the node (or its right sibling) already references.
  Blk_Nbr stop = 0;
  if (s < kc) {
    stop = ent_child(node, s);
  } else if (blk_right(node) != 0) {
    if (B_get_low_path(tree, blk_right(node), &stop) == -1) return fail();
  }

  Blk_Nbr limit = B_walk_limit(tree);
  while (c != stop) {
    if (c == 0 || --limit < 0) {  // the sibling chain never meets the stop block
      B_fail(CB_ERR_CORRUPT, CB_CON_RESYNC);
      return fail();
    }
    int16_t at = 0;
    int r = B_ins_child_key(tree, blk, node, c, parent, parent_idx, &at);
    if (r == -1) return fail();
    if (B_needs_resync(r)) {
      if (blk_key_cnt(node) <= at) {  // the entry went on into the right sibling
        Blk_Nbr next = blk_right(node);
        if (B_rlse_node(tree, node, CB_CON_RESYNC) == -1) return -1;
        blk = next;
        node = B_get_node(tree, blk, CB_CON_RESYNC);
        if (!node) return -1;
      }
      result = r;
    }
    if (B_get_right(tree, c, &c) == -1) return fail();
  }
  if (B_rlse_node(tree, node, CB_CON_RESYNC) == -1) return -1;
  return result;
}
