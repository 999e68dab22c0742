// Joining: after a child of `parent` shrank, a neighbouring child whose
// entries fit beside its left sibling's below the join threshold (three
// quarters of the usable block) is merged into that sibling and released.
// Merging leaves the parent entry of the released child stale; such children
// are told by their low_path of 0.
#include "CBT/cbt_internal.h"

int B_join_threshold(const Tree* tree) {
  return uint16_t((uint16_t(tree->ctl->blksize - BLK_HDR) * 3u) / 4u);
}

namespace {

int is_released(Tree* tree, Blk_Nbr n, bool* released) {
  Blk_Nbr low = 0;
  if (B_get_low_path(tree, n, &low) == -1) return -1;
  *released = low == 0;
  return 1;
}

// Merges right into left when the two fit one node: 3 merged, 1 not, -1.
int join_attempt(Tree* tree, Blk_Nbr left, Blk_Nbr right) {
  Blk_Nbr low = 0;
  int16_t lkc = 0, rkc = 0;
  if (B_get_low_path(tree, left, &low) == -1 || B_get_key_cnt(tree, left, &lkc) == -1 ||
      B_get_key_cnt(tree, right, &rkc) == -1)
    return -1;
  bool merge = low != LEAF_LOW_PATH && lkc == 0 && rkc == 0;
  if (!merge) {
    int space = B_combined_space(tree, left, right);
    if (space == -1) return -1;
    merge = space < B_join_threshold(tree);
  }
  if (!merge) return 1;
  return B_join_node(tree, right) == -1 ? -1 : 3;
}

}  // namespace

int B_combined_space(Tree* tree, Blk_Nbr left, Blk_Nbr right) {
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* l = B_get_node(tree, left, CB_CON_NODE_SPACE);
  if (!l) return -1;
  uint8_t* r = B_get_node(tree, right, CB_CON_NODE_SPACE);
  if (!r) {
    rlse_blk(pf, l);
    return -1;
  }
  int lkc = blk_key_cnt(l), rkc = blk_key_cnt(r);
  int bytes = B_calc_key_space(l, 0, lkc - 1) + B_calc_key_space(r, 0, rkc - 1);
  int x = 0;
  int result = -1;
  if (blk_is_leaf(l)) {
    if (lkc > 0 && rkc > 0 && B_key_match(tree, l, int16_t(lkc - 1), r, 0)) x = -ent_key_len(r, 0);
    result = bytes + x + int(BLK_HDR);
  } else {
    // right's low_path turns into an ordinary entry keyed by the first key
    // below it. Joins come only from B_del_node, which no public call reaches.
    Blk_Nbr leafno = 0;
    uint8_t* leaf = nullptr;
    if (B_loc_low_blk(tree, blk_low_path(r), &leafno) == 1 &&
        (leaf = B_get_node(tree, leafno, CB_CON_NODE_SPACE)) != nullptr) {
      if (blk_is_leaf(leaf) && blk_key_cnt(leaf) > 0) {
        Key_Info low = B_entry_info(leaf, 0);
        bool eq_left = lkc > 0 && B_node_keycmp(tree, &low, l, int16_t(lkc - 1));
        bool eq_right = rkc > 0 && B_node_keycmp(tree, &low, r, 0);
        x = NODE_ENT;
        if (eq_left && eq_right) x -= low.len;
        else if (!eq_left && !eq_right) x += low.len;
        result = bytes + x + int(BLK_HDR);
      } else {
        B_fail(CB_ERR_CORRUPT, CB_CON_NODE_SPACE);
      }
      if (B_rlse_node(tree, leaf, CB_CON_NODE_SPACE) == -1) result = -1;
    }
  }
  if (B_rlse_node(tree, r, CB_CON_NODE_SPACE) == -1) result = -1;
  if (B_rlse_node(tree, l, CB_CON_NODE_SPACE) == -1) result = -1;
  return result;
}

int B_join_node(Tree* tree, Blk_Nbr blk) {
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* node = B_get_node(tree, blk, CB_CON_JOIN);
  if (!node) return -1;
  int k = blk_key_cnt(node) + (blk_is_leaf(node) ? 0 : 1);
  if (B_move_left(tree, blk, int16_t(k)) == -1 || B_release_node(tree, blk, node) == -1) {
    rlse_blk(pf, node);
    return -1;
  }
  return B_put_node(tree, node, FLUSH_LATER, CB_CON_JOIN);
}

int B_compress_tree(Tree* tree, Blk_Nbr parent, int16_t parent_idx) {
  if (parent == 0) return 1;
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* p = B_get_node(tree, parent, CB_CON_RMV_PARENT_KEYS);
  if (!p) return -1;
  if (blk_is_leaf(p) || parent_idx >= blk_key_cnt(p)) {
    rlse_blk(pf, p);
    B_fail(CB_ERR_CORRUPT, CB_CON_RMV_PARENT_KEYS);
    return -1;
  }
  int first = 1, second = 1;
  Blk_Nbr left = blk_low_path(p);
  bool released = false;
  if (parent_idx > -1) {
    if (parent_idx > 0) left = ent_child(p, parent_idx - 1);
    Blk_Nbr cur = ent_child(p, parent_idx);
    if (is_released(tree, cur, &released) == -1) {
      rlse_blk(pf, p);
      return -1;
    }
    if (!released) {
      first = join_attempt(tree, left, cur);
      if (first != 3) {
        rlse_blk(pf, p);
        return first == -1 ? -1 : 1;
      }
    }
  }
  if (parent_idx + 1 < blk_key_cnt(p)) {
    if (is_released(tree, left, &released) == -1) {
      rlse_blk(pf, p);
      return -1;
    }
    if (!released) second = join_attempt(tree, left, ent_child(p, parent_idx + 1));
    if (second == -1) {
      rlse_blk(pf, p);
      return -1;
    }
  }
  if (B_rlse_node(tree, p, CB_CON_RMV_PARENT_KEYS) == -1) return -1;
  return first == 3 || second == 3 ? 3 : 1;
}
