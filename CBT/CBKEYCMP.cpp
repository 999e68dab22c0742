// The default key order and the comparison of a key and item with an entry.
#include <cstring>

#include "CBT/cbt_internal.h"

namespace {

// One table per letter case: byte -> folded byte.
struct Fold_Table {
  uint8_t map[256];
};

constexpr Fold_Table make_fold(bool upper) {
  Fold_Table t{};
  for (int c = 0; c < 256; c++) {
    if (upper) t.map[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    else t.map[c] = uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return t;
}

constexpr Fold_Table kFoldLower = make_fold(false);
constexpr Fold_Table kFoldUpper = make_fold(true);
int key_fold = CB_FOLD_LOWER;
const uint8_t* fold_map = kFoldLower.map;

// Bytes in memory order, the first in the lowest bits, on any host.
inline uint64_t le64_word(uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_bswap64(w);
#else
  return w;
#endif
}

// cbkeycmp's order (in the fold f), byte by byte: the plain path the word
// compare is checked against (unused where the checks are compiled out).
[[maybe_unused]] int fold_cmp_bytes(const uint8_t* key1, int len1, const uint8_t* key2, int len2,
                                    const uint8_t* f) {
  const int16_t l1 = int16_t(len1), l2 = int16_t(len2);
  if (l1 == 0) return l2 == 0 ? 0 : -1;
  if (l2 == 0) return 1;
  for (int i = 0; i < l1 && i < l2; i++) {
    uint8_t a = f[key1[i]], b = f[key2[i]];
    if (a != b) return a < b ? -1 : 1;
  }
  return l1 == l2 ? 0 : l1 < l2 ? -1 : 1;
}

// The same, a word at a time where it can.
inline int fold_cmp_words(const uint8_t* key1, int len1, const uint8_t* key2, int len2, const uint8_t* f) {
  int16_t l1 = int16_t(len1), l2 = int16_t(len2);
  if (l1 == 0) return l2 == 0 ? 0 : -1;
  if (l2 == 0) return 1;
  const int n = l1 < l2 ? l1 : l2;
  int i = 0;
  // Equal bytes fold alike: eight at a time, only a byte that differs is
  // folded (the lowest one first: the words are loaded little-endian).
  while (i + 8 <= n) {
    uint64_t a, b;
    std::memcpy(&a, key1 + i, 8);
    std::memcpy(&b, key2 + i, 8);
    a = le64_word(a);
    b = le64_word(b);
    if (a == b) {
      i += 8;
      continue;
    }
    i += __builtin_ctzll(a ^ b) >> 3;
    uint8_t fa = f[key1[i]], fb = f[key2[i]];
    if (fa != fb) return fa < fb ? -1 : 1;
    i++;
  }
  for (; i < n; i++) {
    uint8_t a = f[key1[i]], b = f[key2[i]];
    if (a != b) return a < b ? -1 : 1;
  }
  return l1 == l2 ? 0 : l1 < l2 ? -1 : 1;
}

// cbkeycmp's order (in the fold f), inlined where the tree uses it.
inline int fold_cmp(const uint8_t* key1, int len1, const uint8_t* key2, int len2, const uint8_t* f = fold_map) {
  const int r = fold_cmp_words(key1, len1, key2, len2, f);
  if constexpr (kCheckFastPaths)
    B_check_same(r == fold_cmp_bytes(key1, len1, key2, len2, f),
                 "a key compare a word at a time differs from the byte by byte one");
  return r;
}

// The fold table of the tree's order when it is one of the two built in,
// else nullptr (the tree's own function compares).
inline const uint8_t* tree_fold(const Tree* tree) {
  if (tree->cmp == cbkeycmp) return fold_map;
  if (tree->cmp == cbkeycmp_upper) return kFoldUpper.map;
  return nullptr;
}
inline int fold_or_cmp(const Tree* tree, const uint8_t* f, const uint8_t* key1, int len1, const uint8_t* key2,
                       int len2) {
  return f ? fold_cmp(key1, len1, key2, len2, f) : tree->cmp(key1, len1, key2, len2);
}
inline int tree_cmp(const Tree* tree, const uint8_t* key1, int len1, const uint8_t* key2, int len2) {
  return fold_or_cmp(tree, tree_fold(tree), key1, len1, key2, len2);
}

}  // namespace

int cbkeyfold(int f) {
  int old = key_fold;
  key_fold = f == CB_FOLD_UPPER ? CB_FOLD_UPPER : CB_FOLD_LOWER;
  fold_map = key_fold == CB_FOLD_UPPER ? kFoldUpper.map : kFoldLower.map;
  return old;
}

int cbkeycmp(const uint8_t* key1, int len1, const uint8_t* key2, int len2) {
  return fold_cmp(key1, len1, key2, len2);
}

int cbkeycmp_upper(const uint8_t* key1, int len1, const uint8_t* key2, int len2) {
  return fold_cmp(key1, len1, key2, len2, kFoldUpper.map);
}

int B_key_cmp(const Tree* tree, const uint8_t* key, int16_t len, const uint8_t* ekey, int16_t elen) {
  return tree_cmp(tree, key, len, ekey, elen);
}

int B_key_item_cmp(const Tree* tree, const uint8_t* key, int16_t len, Item item,
                   const uint8_t* ekey, int16_t elen, Item eitem) {
  return B_item_order(tree_cmp(tree, key, len, ekey, elen), item, eitem);
}

namespace {

// Binary search of one block for (key, item): 0 found at *idx, -1 sorts just
// before entry *idx, 1 sorts after every entry (*idx = key_cnt). With
// kNear it also tells *near what the probes learnt of the neighbours.
template <bool kNear>
int loc_key(const Tree* tree, const uint8_t* key, int16_t len, Item item, const uint8_t* block, int16_t* idx,
            Key_Near* near) {
  *idx = 0;
  if constexpr (kNear) *near = Key_Near{};
  int cnt = blk_key_cnt(block);
  if (cnt <= 0) return 1;
  // The entry size and directory are the same for every probe.
  const size_t es = size_t(blk_ent_size(block));
  const uint8_t* dir = block + BLK_HDR;
  // So is the order: its table is chosen once, not on every probe.
  const uint8_t* f = tree_fold(tree);
  auto cmp_at = [&](int i, bool* same_key) {
    const uint8_t* e = dir + size_t(i) * es;
    int r = fold_or_cmp(tree, f, key, len, block + le16(e + ENT_KEY_OFF), le16(e + ENT_KEY_LEN));
    *same_key = r == 0;
    if (r != 0) return r;
    Item eitem = les32(e + ENT_ITEM);
    return item < eitem ? -1 : item > eitem ? 1 : 0;
  };
  auto search = [&](int16_t* at) {
    int lo = 0, hi = cnt - 1;
    // The keys of the last probes that moved lo and hi: entries lo - 1
    // and lo once the search ends.
    bool same_before = false, same_at = false;
    while (hi >= lo) {
      const int mid = (lo + hi) / 2;
      bool same = false;
      const int r = cmp_at(mid, &same);
      if (r == 0) {
        *at = int16_t(mid);
        return 0;
      }
      if (r < 0) {
        hi = mid - 1;
        same_at = same;
      } else {
        lo = mid + 1;
        same_before = same;
      }
    }
    // Every entry before lo sorts before the key and entry lo, when there
    // is one, after it: the probes have compared them already.
    if constexpr (kNear) *near = Key_Near{same_before, same_at};
    *at = int16_t(lo);
    return lo < cnt ? -1 : 1;
  };
  // The last node of its level takes every key past the end of the tree,
  // as insertions in key order bring them: one comparison with its last
  // entry settles such a key, where the search would end as well.
  bool same_last = false;
  if (blk_right(block) == 0 && cmp_at(cnt - 1, &same_last) > 0) {
    *idx = int16_t(cnt);
    if constexpr (kNear) *near = Key_Near{same_last, false};
    if constexpr (kCheckFastPaths) {
      // So it does in a node in key order; a damaged one may be in none.
      int16_t at = -1;
      bool in_order = true;
      for (int i = 1; i < cnt && in_order; ++i) {
        const Key_Info e = B_entry_info(block, i);
        in_order = B_key_item_cmp(tree, ent_key(block, i - 1), int16_t(ent_key_len(block, i - 1)),
                                  ent_item(block, i - 1), e.key, e.len, e.item) < 0;
      }
      const Key_Near told = kNear ? *near : Key_Near{};
      B_check_same((search(&at) == 1 && at == cnt) || !in_order,
                   "a key past the last entry of the last node is placed where the search does not");
      if constexpr (kNear) *near = told;
    }
    return 1;
  }
  return search(idx);
}

}  // namespace

int B_loc_key(const Tree* tree, const uint8_t* key, int16_t len, Item item, const uint8_t* block, int16_t* idx) {
  return loc_key<false>(tree, key, len, item, block, idx, nullptr);
}

int B_key_info_loc(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx) {
  return loc_key<false>(tree, ki->key, ki->len, ki->item, block, idx, nullptr);
}

int B_key_info_loc_near(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx, Key_Near* near) {
  return loc_key<true>(tree, ki->key, ki->len, ki->item, block, idx, near);
}

int B_node_keycmp(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx) {
  return tree_cmp(tree, ki->key, ki->len, ent_key(block, idx), ent_key_len(block, idx)) == 0 ? 1 : 0;
}

int B_key_match(const Tree* tree, const uint8_t* b1, int16_t i1, const uint8_t* b2, int16_t i2) {
  return tree_cmp(tree, ent_key(b1, i1), ent_key_len(b1, i1), ent_key(b2, i2), ent_key_len(b2, i2)) == 0
             ? 1
             : 0;
}

int B_is_dup_error(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx) {
  if (ki->dup_ok) return 0;
  int cnt = blk_key_cnt(block);
  if (idx < cnt && B_node_keycmp(tree, ki, block, idx)) return 1;
  if (idx > 0 && idx - 1 < cnt && B_node_keycmp(tree, ki, block, int16_t(idx - 1))) return 1;
  return 0;
}

int B_dup_near(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx, const Key_Near& near) {
  const int cnt = blk_key_cnt(block);
  const int dup = !ki->dup_ok && ((idx < cnt && near.same_at) || (idx > 0 && idx - 1 < cnt && near.same_before));
  if constexpr (kCheckFastPaths)
    B_check_same(dup == B_is_dup_error(tree, ki, block, idx), "an equal key told by the search is not the one there");
  return dup;
}

int B_is_k_info_dup(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx,
                    uint16_t* key_off) {
  int cnt = blk_key_cnt(block);
  if (B_known_apart(ki, block, idx)) {
    if constexpr (kCheckFastPaths) {
      Key_Info plain = *ki;
      plain.apart_node = nullptr;
      uint16_t off = 0;
      B_check_same(B_is_k_info_dup(tree, &plain, block, idx, &off) == 0,
                   "a key known apart from its neighbours equals one");
    }
    return 0;
  }
  // An empty key has no bytes to share.
  if (idx >= 0 && idx < cnt) {
    *key_off = ent_key_off(block, idx);
    if (ki->len > 0 && B_node_keycmp(tree, ki, block, idx)) return 1;
  }
  if (idx > 0 && idx - 1 < cnt) {
    *key_off = ent_key_off(block, idx - 1);
    if (ki->len > 0 && B_node_keycmp(tree, ki, block, int16_t(idx - 1))) return 1;
  }
  return 0;
}

int B_shares_key(const uint8_t* block, int i, int j) {
  uint16_t len = ent_key_len(block, i);
  return len != 0 && len == ent_key_len(block, j) && ent_key_off(block, i) == ent_key_off(block, j)
             ? 1
             : 0;
}
