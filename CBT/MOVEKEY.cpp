// Moves of a run of entries between siblings, and the cursor bookkeeping
// that keeps every handle on the file standing on its entry.
//
// B_move_right takes the last k entries of a node to the front of its right
// sibling (a split fills the new node this way); B_move_left takes the first
// k to the end of the left sibling (a join empties a node this way). In an
// interior node the low_path counts as an entry whose key is the first key
// of the leftmost leaf below it. Key bytes stay packed, equal neighbours at
// the seam share one copy, freed bytes and slots are zeroed.
#include <algorithm>
#include <cstring>

#include "CBT/cbt_internal.h"

// No public call sets a mark (there is no cbmark), so mark_blk stays -1 and
// the mark branches here and in B_end_cursors never run through cbinsert.
void B_move_cursors(Tree* tree, Blk_Nbr from, int lo, int hi, Blk_Nbr to, int delta) {
  for (Tree* h = B_valid_trees; h; h = h->next) {
    if (h->ctl != tree->ctl) continue;
    if (h->cur_blk == from && h->cur_idx >= lo && h->cur_idx < hi) {
      h->cur_blk = to;
      h->cur_idx = int16_t(h->cur_idx + delta);
    }
    if (h->mark_blk == from && h->mark_idx >= lo && h->mark_idx < hi) {
      h->mark_blk = to;
      h->mark_idx = int16_t(h->mark_idx + delta);
    }
  }
}

void B_end_cursors(Tree* tree, Blk_Nbr blk, int idx) {
  for (Tree* h = B_valid_trees; h; h = h->next) {
    if (h->ctl != tree->ctl) continue;
    if (h->cur_blk == blk && h->cur_idx == idx) {
      h->cur_state = CUR_END;
      h->cur_blk = -1;
      h->cur_idx = -1;
    }
    if (h->mark_blk == blk && h->mark_idx == idx) {
      h->mark_state = CUR_END;
      h->mark_blk = -1;
      h->mark_idx = -1;
    }
  }
}

namespace {

// Equal non-empty keys of the same length: the second may use the first's bytes.
bool can_share(const Tree* tree, const uint8_t* a, int i, const uint8_t* b, int j) {
  int len = ent_key_len(a, i);
  return len > 0 && len == ent_key_len(b, j) && B_key_match(tree, a, int16_t(i), b, int16_t(j));
}

int free_bytes(const uint8_t* b) {
  int kc = std::max<int>(blk_key_cnt(b), 0);
  return blk_key_start(b) - (int(BLK_HDR) + kc * blk_ent_size(b));
}

void copy_entry(uint8_t* to, int j, const uint8_t* from, int i, uint16_t off) {
  set_ent_key_off(to, j, off);
  set_ent_key_len(to, j, ent_key_len(from, i));
  set_ent_item(to, j, ent_item(from, i));
  if (!blk_is_leaf(to)) set_ent_child(to, j, ent_child(from, i));
}

// Gets a node and its sibling of the same kind; 1, or -1 with both given back.
int get_pair(Tree* tree, Blk_Nbr blk, bool right, int16_t con, uint8_t** a, uint8_t** b) {
  *a = B_get_node(tree, blk, con);
  if (!*a) return -1;
  *b = B_get_node(tree, right ? blk_right(*a) : blk_left(*a), con);
  if (!*b) {
    rlse_blk(tree->ctl->pool_file, *a);
    return -1;
  }
  if (blk_is_leaf(*a) != blk_is_leaf(*b)) {
    rlse_blk(tree->ctl->pool_file, *b);
    rlse_blk(tree->ctl->pool_file, *a);
    B_fail(CB_ERR_CORRUPT, con);
    return -1;
  }
  return 1;
}

}  // namespace

int B_move_right(Tree* tree, Blk_Nbr blk, int16_t k) {
  if (k == 0) return 1;
  Pool_File* pf = tree->ctl->pool_file;
  const int bs = tree->ctl->blksize;
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  if (get_pair(tree, blk, true, CB_CON_MOVE_RIGHT, &a, &b) == -1) return -1;
  Blk_Nbr bblk = blk_right(a);
  auto fail = [&](int16_t err, int16_t con) {
    rlse_blk(pf, b);
    rlse_blk(pf, a);
    if (err) B_fail(err, con);
    return -1;
  };
  const bool leaf = blk_is_leaf(a);
  const int es = blk_ent_size(a);
  const int akc = blk_key_cnt(a);
  const int bkc = blk_key_cnt(b);
  if (k < 0 || k > akc) return fail(CB_ERR_CORRUPT, CB_CON_MOVE_RIGHT);
  const int first = akc - k;                  // first entry that leaves a
  const int cf = leaf ? first : first + 1;    // first entry whose key goes along
  const int ncopy = akc - cf;
  const bool b_has = leaf ? bkc > 0 : bkc >= 0;

  // An interior b's low_path turns into the entry in slot k - 1. Not reached
  // through the public calls: the only callers are the two splits, which
  // move into the node B_new_right_sib has just made (an empty leaf, or an
  // interior node without low_path), so b never holds entries and neither
  // this nor the seam test below runs.
  Key_Info low;
  uint8_t* lowleaf = nullptr;
  if (!leaf && b_has) {
    Blk_Nbr leafno = 0;
    if (B_loc_low_blk(tree, blk_low_path(b), &leafno) == -1) return fail(0, 0);
    lowleaf = B_get_node(tree, leafno, CB_CON_MOVE_LOW_RIGHT);
    if (!lowleaf) return fail(0, 0);
    if (!blk_is_leaf(lowleaf) || blk_key_cnt(lowleaf) < 1) {
      rlse_blk(pf, lowleaf);
      return fail(CB_ERR_CORRUPT, CB_CON_MOVE_LOW_RIGHT);
    }
    low.key = ent_key(lowleaf, 0);
    low.len = int16_t(ent_key_len(lowleaf, 0));
    low.item = ent_item(lowleaf, 0);
    low.child = blk_low_path(b);
  }
  bool low_shares = lowleaf && bkc > 0 && low.len > 0 && ent_key_len(b, 0) == low.len &&
                    B_node_keycmp(tree, &low, b, 0);
  int low_bytes = lowleaf && !low_shares ? low.len : 0;

  // The moved key bytes: from the first copied key to the block end, less the
  // last key when it equals the key that will follow it in b.
  bool seam = false;
  if (ncopy > 0 && b_has) {
    int last = akc - 1;
    if (leaf) {
      seam = can_share(tree, a, last, b, 0);
    } else {
      int len = ent_key_len(a, last);
      seam = len > 0 && len == low.len && tree->cmp(ent_key(a, last), len, low.key, low.len) == 0;
    }
  }
  int start = ncopy > 0 ? ent_key_off(a, cf) : bs;
  int end = seam ? ent_key_off(a, akc - 1) : bs;
  int moved = std::max(end - start, 0);
  // What stays in a ends here; an empty key below key_start is not a node we wrote.
  int aks = blk_key_start(a);
  int end_rem = first > 0 ? ent_key_off(a, first - 1) + ent_key_len(a, first - 1) : aks;
  if (free_bytes(b) < k * es + low_bytes + moved || end_rem < aks || start < aks) {
    if (lowleaf) rlse_blk(pf, lowleaf);
    return fail(CB_ERR_CORRUPT, CB_CON_MOVE_RIGHT);
  }

  uint8_t* bdir = b + BLK_HDR;
  int bk = std::max(bkc, 0);
  // Every slot that takes part is written whole below; an empty destination
  // (a new node, perhaps a reused released block) keeps its other bytes.
  std::memmove(bdir + size_t(k) * es, bdir, size_t(bk) * es);
  int ks = blk_key_start(b);
  if (lowleaf) {
    uint16_t off = low_shares ? ent_key_off(b, k) : uint16_t(ks - low.len);
    if (!low_shares) {
      ks -= low.len;
      std::memcpy(b + ks, low.key, size_t(low.len));
    }
    set_ent_key_off(b, k - 1, off);
    set_ent_key_len(b, k - 1, uint16_t(low.len));
    set_ent_item(b, k - 1, low.item);
    set_ent_child(b, k - 1, low.child);
    if (B_rlse_node(tree, lowleaf, CB_CON_MOVE_LOW_RIGHT) == -1) return fail(0, 0);
  }
  ks -= moved;
  if (moved) std::memcpy(b + ks, a + start, size_t(moved));
  int pos = ks;
  for (int j = 0; j < ncopy; ++j) {
    int src = cf + j;
    copy_entry(b, j, a, src, uint16_t(pos));
    if (!(src < akc - 1 && B_shares_key(a, src, src + 1))) pos += ent_key_len(a, src);
  }
  set_blk_key_start(b, uint16_t(ks));
  if (leaf) {
    set_blk_key_cnt(b, int16_t(bk + k));
  } else {
    set_blk_low_path(b, ent_child(a, first));
    set_blk_key_cnt(b, int16_t(bkc == -1 ? k - 1 : bkc + k));
  }

  // What stays in a moves up to end at the block end.
  int d = bs - end_rem;
  std::memmove(a + aks + d, a + aks, size_t(end_rem - aks));
  std::memset(a + aks, 0, size_t(d));
  set_blk_key_start(a, uint16_t(aks + d));
  for (int j = 0; j < first; ++j) set_ent_key_off(a, j, uint16_t(ent_key_off(a, j) + d));
  std::memset(a + BLK_HDR + size_t(first) * es, 0, size_t(k) * es);
  set_blk_key_cnt(a, int16_t(first));

  if (leaf) {
    B_move_cursors(tree, bblk, 0, INT16_MAX, bblk, k);
    B_move_cursors(tree, blk, first, INT16_MAX, bblk, -first);
  }
  if (put_blk(pf, b, FLUSH_LATER) == -1) {
    put_blk(pf, a, FLUSH_NOW);
    B_fail(CB_ERR_PUT_BLK, CB_CON_MOVE_RIGHT);
    return -1;
  }
  return B_put_node(tree, a, FLUSH_LATER, CB_CON_MOVE_RIGHT);
}

// Only a join (B_join_node) calls this, and only B_del_node joins; no public
// call removes entries (there is no cbdelete), so only the removal tests run
// it, and those join leaves.
int B_move_left(Tree* tree, Blk_Nbr blk, int16_t k) {
  if (k == 0) return 1;
  Pool_File* pf = tree->ctl->pool_file;
  const int bs = tree->ctl->blksize;
  uint8_t* s = nullptr;
  uint8_t* l = nullptr;
  if (get_pair(tree, blk, false, CB_CON_MOVE_LEFT, &s, &l) == -1) return -1;
  Blk_Nbr lblk = blk_left(s);
  auto fail = [&](int16_t err) {
    rlse_blk(pf, l);
    rlse_blk(pf, s);
    if (err) B_fail(err, CB_CON_MOVE_LEFT);
    return -1;
  };
  const bool leaf = blk_is_leaf(s);
  const int es = blk_ent_size(s);
  const int skc = blk_key_cnt(s);
  // Only whole interior nodes move left (a join); a part would leave entry
  // k - 1 both as the new low_path and as entry 0.
  if (k < 0 || (leaf && k > skc) || (!leaf && k != skc + 1)) return fail(CB_ERR_CORRUPT);
  const int n = leaf ? k : skc;  // directory entries of s that go along

  if (!leaf) {
    // s's low_path goes first, as an ordinary entry (or as l's low_path when l has none).
    Key_Info low;
    low.dup_ok = 1;
    low.child = blk_low_path(s);
    Blk_Nbr leafno = 0;
    if (B_loc_low_blk(tree, low.child, &leafno) == -1) return fail(0);
    uint8_t* lowleaf = B_get_node(tree, leafno, CB_CON_MOVE_LEFT);
    if (!lowleaf) return fail(0);
    if (!blk_is_leaf(lowleaf) || blk_key_cnt(lowleaf) < 1) {
      rlse_blk(pf, lowleaf);
      return fail(CB_ERR_CORRUPT);
    }
    low.key = ent_key(lowleaf, 0);
    low.len = int16_t(ent_key_len(lowleaf, 0));
    low.item = ent_item(lowleaf, 0);
    int r = B_addkey_here(tree, &low, l, blk_key_cnt(l));
    if (B_rlse_node(tree, lowleaf, CB_CON_MOVE_LEFT) == -1 || r == -1) return fail(0);
  }

  const int lkc = std::max<int>(blk_key_cnt(l), 0);
  // s's first key shares l's last copy when the two are equal.
  bool seam = lkc > 0 && n > 0 && can_share(tree, l, lkc - 1, s, 0);
  int start = n > 0 ? ent_key_off(s, 0) + (seam ? ent_key_len(s, 0) : 0) : bs;
  int end = n > 0 ? ent_key_off(s, n - 1) + ent_key_len(s, n - 1) : bs;
  int moved = std::max(end - start, 0);
  if (free_bytes(l) < n * es + moved) return fail(CB_ERR_CORRUPT);

  int ks = blk_key_start(l);
  std::memmove(l + ks - moved, l + ks, size_t(bs - ks));
  for (int j = 0; j < lkc; ++j) set_ent_key_off(l, j, uint16_t(ent_key_off(l, j) - moved));
  ks -= moved;
  if (moved) std::memcpy(l + bs - moved, s + start, size_t(moved));
  int pos = bs - moved;
  bool in_seam = seam;
  for (int j = 0; j < n; ++j) {
    bool next_shares = j < skc - 1 && B_shares_key(s, j, j + 1);
    if (in_seam) {
      copy_entry(l, lkc + j, s, j, ent_key_off(l, lkc - 1));
      in_seam = next_shares;
    } else {
      copy_entry(l, lkc + j, s, j, uint16_t(pos));
      if (!next_shares) pos += ent_key_len(s, j);
    }
  }
  set_blk_key_cnt(l, int16_t(lkc + n));
  set_blk_key_start(l, uint16_t(ks));

  // The moved bytes lie lowest in s: zero them, close up the directory.
  int sks = blk_key_start(s);
  int new_ks = n < skc ? ent_key_off(s, n) : bs;
  std::memset(s + sks, 0, size_t(std::max(new_ks - sks, 0)));
  uint8_t* sdir = s + BLK_HDR;
  std::memmove(sdir, sdir + size_t(n) * es, size_t(skc - n) * es);
  std::memset(sdir + size_t(skc - n) * es, 0, size_t(n) * es);
  set_blk_key_start(s, uint16_t(new_ks));
  set_blk_key_cnt(s, int16_t(leaf ? skc - n : -1));

  if (leaf) {
    B_move_cursors(tree, blk, 0, n, lblk, lkc);
    B_move_cursors(tree, blk, n, INT16_MAX, blk, -n);
  }
  if (put_blk(pf, l, FLUSH_LATER) == -1) {
    put_blk(pf, s, FLUSH_LATER);
    B_fail(CB_ERR_PUT_BLK, CB_CON_MOVE_LEFT);
    return -1;
  }
  return B_put_node(tree, s, FLUSH_LATER, CB_CON_MOVE_LEFT);
}
