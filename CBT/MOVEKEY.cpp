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

// Gives back the filled node, then the emptied one. When the first write
// fails the other is still given back, with `src_flush`.
int put_pair(Tree* tree, uint8_t* dst, uint8_t* src, int src_flush, int16_t con) {
  Pool_File* pf = tree->ctl->pool_file;
  if (put_blk(pf, dst, FLUSH_LATER) == -1) {
    put_blk(pf, src, src_flush);
    B_fail(CB_ERR_PUT_BLK, con);
    return -1;
  }
  return B_put_node(tree, src, FLUSH_LATER, con);
}

// ---------------------------------------------------------------------------
// B_move_right: the last k entries of a go to the front of its right sibling b.

struct Right_Move {
  int k = 0;
  bool leaf = false;
  int es = 0;             // directory entry size of both nodes
  int a_cnt = 0;          // key_cnt of a
  int b_cnt = 0;          // key_cnt of b (-1: interior without a low_path)
  int first = 0;          // first entry that leaves a
  int copy_from = 0;      // first entry whose key goes along; in an interior
                          // node entry `first` gives b its new low_path
  int ncopy = 0;          // entries written to the front of b's directory
  bool b_has = false;     // b holds entries (an interior b: a low_path)
  Key_Info low;           // b's old low_path as an entry, when low_leaf is set
  uint8_t* low_leaf = nullptr;  // the leaf low's key lies in, pinned
  bool low_shares = false;      // low may use the key bytes of b's entry 0
  int key_from = 0;       // the key bytes of a that move: [key_from, key_to)
  int key_to = 0;
  int moved = 0;
  int kept_end = 0;       // end of the key bytes that stay in a
};

// The counts of the move; false when k is more than a holds.
bool right_counts(const uint8_t* a, const uint8_t* b, int k, Right_Move* mv) {
  mv->k = k;
  mv->leaf = blk_is_leaf(a);
  mv->es = blk_ent_size(a);
  mv->a_cnt = blk_key_cnt(a);
  mv->b_cnt = blk_key_cnt(b);
  if (k < 0 || k > mv->a_cnt) return false;
  mv->first = mv->a_cnt - k;
  mv->copy_from = mv->leaf ? mv->first : mv->first + 1;
  mv->ncopy = mv->a_cnt - mv->copy_from;
  mv->b_has = mv->leaf ? mv->b_cnt > 0 : mv->b_cnt >= 0;
  return true;
}

// The moved key bytes: from the first copied key to the block end, less the
// last key when it equals the key that will follow it in b (the seam).
void right_key_span(const Tree* tree, const uint8_t* a, const uint8_t* b, Right_Move* mv) {
  const Key_Info& low = mv->low;
  mv->low_shares = mv->low_leaf && mv->b_cnt > 0 && low.len > 0 && ent_key_len(b, 0) == low.len &&
                   B_node_keycmp(tree, &low, b, 0);
  bool seam = false;
  if (mv->ncopy > 0 && mv->b_has) {
    int last = mv->a_cnt - 1;
    if (mv->leaf) {
      seam = can_share(tree, a, last, b, 0);
    } else {
      int len = ent_key_len(a, last);
      seam = len > 0 && len == low.len && tree->cmp(ent_key(a, last), len, low.key, low.len) == 0;
    }
  }
  const int bs = tree->ctl->blksize;
  mv->key_from = mv->ncopy > 0 ? ent_key_off(a, mv->copy_from) : bs;
  mv->key_to = seam ? ent_key_off(a, mv->a_cnt - 1) : bs;
  mv->moved = std::max(mv->key_to - mv->key_from, 0);
  int first = mv->first;
  mv->kept_end = first > 0 ? ent_key_off(a, first - 1) + ent_key_len(a, first - 1) : blk_key_start(a);
}

// b has room for what comes, and a's key offsets lie at or above its
// key_start (an empty key below key_start is not a node we wrote).
bool right_fits(const uint8_t* a, const uint8_t* b, const Right_Move& mv) {
  int aks = blk_key_start(a);
  int low_bytes = mv.low_leaf && !mv.low_shares ? mv.low.len : 0;
  return free_bytes(b) >= mv.k * mv.es + low_bytes + mv.moved && mv.kept_end >= aks && mv.key_from >= aks;
}

// b's old low_path becomes the entry in slot k - 1, its key stored below
// *ks unless it shares entry k's bytes; its leaf is given back.
//
// Not reached through the public calls: the only callers are the two
// splits, which move into the node B_new_right_sib has just made (an empty
// leaf, or an interior node without low_path), so b never holds entries and
// neither this nor the seam test runs.
int put_low_entry(Tree* tree, uint8_t* b, const Right_Move& mv, int* ks) {
  const Key_Info& low = mv.low;
  uint16_t off = mv.low_shares ? ent_key_off(b, mv.k) : uint16_t(*ks - low.len);
  if (!mv.low_shares) {
    *ks -= low.len;
    std::memcpy(b + *ks, low.key, size_t(low.len));
  }
  set_ent_key_off(b, mv.k - 1, off);
  set_ent_key_len(b, mv.k - 1, uint16_t(low.len));
  set_ent_item(b, mv.k - 1, low.item);
  set_ent_child(b, mv.k - 1, low.child);
  return B_rlse_node(tree, mv.low_leaf, CB_CON_MOVE_LOW_RIGHT);
}

// Opens k slots at the front of b's directory, fills them from a and puts
// the key bytes below b's own.
int fill_right(Tree* tree, const uint8_t* a, uint8_t* b, const Right_Move& mv) {
  uint8_t* bdir = b + BLK_HDR;
  int b_entries = std::max(mv.b_cnt, 0);
  // Every slot that takes part is written whole below; an empty destination
  // (a new node, perhaps a reused released block) keeps its other bytes.
  std::memmove(bdir + size_t(mv.k) * mv.es, bdir, size_t(b_entries) * mv.es);
  int ks = blk_key_start(b);
  if (mv.low_leaf && put_low_entry(tree, b, mv, &ks) == -1) return -1;
  ks -= mv.moved;
  if (mv.moved) std::memcpy(b + ks, a + mv.key_from, size_t(mv.moved));
  int pos = ks;
  for (int j = 0; j < mv.ncopy; ++j) {
    int src = mv.copy_from + j;
    copy_entry(b, j, a, src, uint16_t(pos));
    if (!(src < mv.a_cnt - 1 && B_shares_key(a, src, src + 1))) pos += ent_key_len(a, src);
  }
  set_blk_key_start(b, uint16_t(ks));
  if (mv.leaf) {
    set_blk_key_cnt(b, int16_t(b_entries + mv.k));
  } else {
    set_blk_low_path(b, ent_child(a, mv.first));
    set_blk_key_cnt(b, int16_t(mv.b_cnt == -1 ? mv.k - 1 : mv.b_cnt + mv.k));
  }
  return 1;
}

// What stays in a moves up to end at the block end; the freed bytes and
// slots are zeroed.
void close_up_right(uint8_t* a, int bs, const Right_Move& mv) {
  int aks = blk_key_start(a);
  int d = bs - mv.kept_end;
  std::memmove(a + aks + d, a + aks, size_t(mv.kept_end - aks));
  std::memset(a + aks, 0, size_t(d));
  set_blk_key_start(a, uint16_t(aks + d));
  shift_key_offs(a, mv.first, d);
  std::memset(a + BLK_HDR + size_t(mv.first) * mv.es, 0, size_t(mv.k) * mv.es);
  set_blk_key_cnt(a, int16_t(mv.first));
}

// ---------------------------------------------------------------------------
// B_move_left: the first k entries of s go to the end of its left sibling l.

struct Left_Move {
  bool leaf = false;
  int es = 0;          // directory entry size of both nodes
  int s_cnt = 0;       // key_cnt of s
  int n = 0;           // directory entries of s that go along
  int l_cnt = 0;       // entries of l once s's low_path has joined them
  bool seam = false;   // s's first key shares l's last copy
  int key_from = 0;    // the key bytes of s that move: [key_from, key_to)
  int key_to = 0;
  int moved = 0;
};

// s's low_path goes to the end of l first, as an ordinary entry (or as l's
// low_path when l has none).
int append_low_entry(Tree* tree, const uint8_t* s, uint8_t* l) {
  Key_Info low;
  low.dup_ok = 1;
  low.child = blk_low_path(s);
  uint8_t* low_leaf = nullptr;
  if (B_first_key_below(tree, low.child, &low_leaf, &low, CB_CON_MOVE_LEFT) == -1) return -1;
  int r = B_addkey_here(tree, &low, l, blk_key_cnt(l));
  if (B_rlse_node(tree, low_leaf, CB_CON_MOVE_LEFT) == -1 || r == -1) return -1;
  return 1;
}

void left_key_span(const Tree* tree, const uint8_t* s, const uint8_t* l, Left_Move* mv) {
  const int bs = tree->ctl->blksize;
  const int n = mv->n;
  mv->l_cnt = std::max<int>(blk_key_cnt(l), 0);
  mv->seam = mv->l_cnt > 0 && n > 0 && can_share(tree, l, mv->l_cnt - 1, s, 0);
  mv->key_from = n > 0 ? ent_key_off(s, 0) + (mv->seam ? ent_key_len(s, 0) : 0) : bs;
  mv->key_to = n > 0 ? ent_key_off(s, n - 1) + ent_key_len(s, n - 1) : bs;
  mv->moved = std::max(mv->key_to - mv->key_from, 0);
}

// l's key bytes move down to make room at the block end for those of s;
// entries at the seam take l's last copy.
void fill_left(uint8_t* l, const uint8_t* s, int bs, const Left_Move& mv) {
  int ks = blk_key_start(l);
  std::memmove(l + ks - mv.moved, l + ks, size_t(bs - ks));
  shift_key_offs(l, mv.l_cnt, -mv.moved);
  ks -= mv.moved;
  if (mv.moved) std::memcpy(l + bs - mv.moved, s + mv.key_from, size_t(mv.moved));
  int pos = bs - mv.moved;
  bool in_seam = mv.seam;
  for (int j = 0; j < mv.n; ++j) {
    bool next_shares = j < mv.s_cnt - 1 && B_shares_key(s, j, j + 1);
    if (in_seam) {
      copy_entry(l, mv.l_cnt + j, s, j, ent_key_off(l, mv.l_cnt - 1));
      in_seam = next_shares;
    } else {
      copy_entry(l, mv.l_cnt + j, s, j, uint16_t(pos));
      if (!next_shares) pos += ent_key_len(s, j);
    }
  }
  set_blk_key_cnt(l, int16_t(mv.l_cnt + mv.n));
  set_blk_key_start(l, uint16_t(ks));
}

// The moved bytes lie lowest in s: zero them, close up the directory.
void close_up_left(uint8_t* s, int bs, const Left_Move& mv) {
  const int n = mv.n;
  int sks = blk_key_start(s);
  int new_ks = n < mv.s_cnt ? ent_key_off(s, n) : bs;
  std::memset(s + sks, 0, size_t(std::max(new_ks - sks, 0)));
  uint8_t* sdir = s + BLK_HDR;
  std::memmove(sdir, sdir + size_t(n) * mv.es, size_t(mv.s_cnt - n) * mv.es);
  std::memset(sdir + size_t(mv.s_cnt - n) * mv.es, 0, size_t(n) * mv.es);
  set_blk_key_start(s, uint16_t(new_ks));
  set_blk_key_cnt(s, int16_t(mv.leaf ? mv.s_cnt - n : -1));
}

}  // namespace

int B_move_right(Tree* tree, Blk_Nbr blk, int16_t k) {
  if (k == 0) return 1;
  Pool_File* pf = tree->ctl->pool_file;
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  if (get_pair(tree, blk, true, CB_CON_MOVE_RIGHT, &a, &b) == -1) return -1;
  const Blk_Nbr bblk = blk_right(a);
  auto fail = [&](int16_t err) {
    rlse_blk(pf, b);
    rlse_blk(pf, a);
    if (err) B_fail(err, CB_CON_MOVE_RIGHT);
    return -1;
  };
  B_reshaped(tree->ctl);
  Right_Move mv;
  if (!right_counts(a, b, k, &mv)) return fail(CB_ERR_CORRUPT);
  if (!mv.leaf && mv.b_has) {
    // b's low_path as an entry: the first key below it, with it as the child.
    mv.low.child = blk_low_path(b);
    if (B_first_key_below(tree, mv.low.child, &mv.low_leaf, &mv.low, CB_CON_MOVE_LOW_RIGHT) == -1)
      return fail(0);
  }
  right_key_span(tree, a, b, &mv);
  if (!right_fits(a, b, mv)) {
    if (mv.low_leaf) rlse_blk(pf, mv.low_leaf);
    return fail(CB_ERR_CORRUPT);
  }
  if (fill_right(tree, a, b, mv) == -1) return fail(0);
  close_up_right(a, tree->ctl->blksize, mv);
  if (mv.leaf) {
    B_move_cursors(tree, bblk, 0, INT16_MAX, bblk, k);
    B_move_cursors(tree, blk, mv.first, INT16_MAX, bblk, -mv.first);
  }
  return put_pair(tree, b, a, FLUSH_NOW, CB_CON_MOVE_RIGHT);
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
  const Blk_Nbr lblk = blk_left(s);
  auto fail = [&](int16_t err) {
    rlse_blk(pf, l);
    rlse_blk(pf, s);
    if (err) B_fail(err, CB_CON_MOVE_LEFT);
    return -1;
  };
  B_reshaped(tree->ctl);
  Left_Move mv;
  mv.leaf = blk_is_leaf(s);
  mv.es = blk_ent_size(s);
  mv.s_cnt = blk_key_cnt(s);
  // Only whole interior nodes move left (a join); a part would leave entry
  // k - 1 both as the new low_path and as entry 0.
  if (k < 0 || (mv.leaf && k > mv.s_cnt) || (!mv.leaf && k != mv.s_cnt + 1)) return fail(CB_ERR_CORRUPT);
  mv.n = mv.leaf ? k : mv.s_cnt;
  if (!mv.leaf && append_low_entry(tree, s, l) == -1) return fail(0);
  left_key_span(tree, s, l, &mv);
  if (free_bytes(l) < mv.n * mv.es + mv.moved) return fail(CB_ERR_CORRUPT);
  fill_left(l, s, bs, mv);
  close_up_left(s, bs, mv);
  if (mv.leaf) {
    B_move_cursors(tree, blk, 0, mv.n, lblk, mv.l_cnt);
    B_move_cursors(tree, blk, mv.n, INT16_MAX, blk, -mv.n);
  }
  return put_pair(tree, l, s, FLUSH_LATER, CB_CON_MOVE_LEFT);
}
