// The default key order and the comparison of a key and item with an entry.
#include "CBT/cbt_internal.h"

namespace {
int key_fold = CB_FOLD_LOWER;

inline uint8_t fold(uint8_t c) {
  if (key_fold == CB_FOLD_UPPER) return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
  return c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 'a') : c;
}
}  // namespace

int cbkeyfold(int f) {
  int old = key_fold;
  key_fold = f == CB_FOLD_UPPER ? CB_FOLD_UPPER : CB_FOLD_LOWER;
  return old;
}

int cbkeycmp(const uint8_t* key1, int len1, const uint8_t* key2, int len2) {
  int16_t l1 = int16_t(len1), l2 = int16_t(len2);
  if (l1 == 0) return l2 == 0 ? 0 : -1;
  if (l2 == 0) return 1;
  int n = l1 < l2 ? l1 : l2;
  for (int i = 0; i < n; i++) {
    uint8_t a = fold(key1[i]), b = fold(key2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return l1 == l2 ? 0 : l1 < l2 ? -1 : 1;
}

int B_key_item_cmp(const Tree* tree, const uint8_t* key, int16_t len, Item item,
                   const uint8_t* ekey, int16_t elen, Item eitem) {
  int r = tree->cmp(key, len, ekey, elen);
  if (r != 0) return r;
  return item < eitem ? -1 : item > eitem ? 1 : 0;
}

// Binary search of one block for (key, item): 0 found at *idx, -1 sorts just
// before entry *idx, 1 sorts after every entry (*idx = key_cnt).
int B_loc_key(const Tree* tree, const uint8_t* key, int16_t len, Item item,
              const uint8_t* block, int16_t* idx) {
  *idx = 0;
  int cnt = blk_key_cnt(block);
  if (cnt <= 0) return 1;
  int lo = 0, hi = cnt - 1, mid = 0, r = 1;
  auto cmp_at = [&](int i) {
    return B_key_item_cmp(tree, key, len, item, ent_key(block, i), int16_t(ent_key_len(block, i)),
                          ent_item(block, i));
  };
  while (hi >= lo) {
    mid = (lo + hi) / 2;
    r = cmp_at(mid);
    if (r == 0) {
      *idx = int16_t(mid);
      return 0;
    }
    if (r < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  if (r == 1) mid++;
  if (mid < cnt) r = cmp_at(mid);
  *idx = int16_t(mid);
  return r;
}

int B_key_info_loc(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx) {
  return B_loc_key(tree, ki->key, ki->len, ki->item, block, idx);
}

int B_node_keycmp(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx) {
  return tree->cmp(ki->key, ki->len, ent_key(block, idx), ent_key_len(block, idx)) == 0 ? 1 : 0;
}

int B_key_match(const Tree* tree, const uint8_t* b1, int16_t i1, const uint8_t* b2, int16_t i2) {
  return tree->cmp(ent_key(b1, i1), ent_key_len(b1, i1), ent_key(b2, i2), ent_key_len(b2, i2)) == 0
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

int B_is_k_info_dup(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx,
                    uint16_t* key_off) {
  int cnt = blk_key_cnt(block);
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
