// In-node insertion, removal and re-keying of one directory entry with its
// key bytes, and the repair of a parent entry after its child's lowest key
// changed.
//
// Key bytes lie packed in [key_start, blksize) in directory order. A new
// entry uses the bytes of an equal, non-empty neighbour instead of a copy of
// its own; a zero-length key owns no bytes and its key_off is where its bytes
// would start (its right neighbour's key_off), without sharing anything.
// Freed slots and key bytes are zeroed.
#include <cstring>
#include <vector>

#include "CBT/cbt_internal.h"

namespace {

// shift_key_offs one entry at a time: the plain path.
void shift_each(uint8_t* b, int n, int delta) {
  const size_t es = size_t(blk_ent_size(b));
  uint8_t* e = b + BLK_HDR + ENT_KEY_OFF;
  for (int j = 0; j < n; ++j, e += es) put_le16(e, uint16_t(le16(e) + delta));
}

}  // namespace

void shift_key_offs(uint8_t* b, int n, int delta) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static_assert(LEAF_ENT == 8 && ENT_KEY_OFF == 0, "a leaf entry is four 16-bit words, key_off first");
  if (blk_is_leaf(b) && n > 0) {
    // Two leaf entries are eight 16-bit words, key_off the first of each
    // four: one vector add shifts both (the sum wraps as a 16-bit one).
    std::vector<uint8_t> plain;
    if constexpr (kCheckFastPaths) {
      plain.assign(b, b + BLK_HDR + size_t(n) * LEAF_ENT);
      shift_each(plain.data(), n, delta);
    }
    using Lanes = uint16_t __attribute__((vector_size(16)));
    const uint16_t d = uint16_t(delta);
    const Lanes add = {d, 0, 0, 0, d, 0, 0, 0};
    uint8_t* e = b + BLK_HDR;
    int j = 0;
    for (; j + 2 <= n; j += 2, e += 2 * LEAF_ENT) {
      Lanes v;
      std::memcpy(&v, e, sizeof v);
      v += add;
      std::memcpy(e, &v, sizeof v);
    }
    if (j < n) put_le16(e, uint16_t(le16(e) + d));
    if constexpr (kCheckFastPaths)
      B_check_same(std::memcmp(plain.data(), b, plain.size()) == 0,
                   "key offsets shifted a word at a time differ from those shifted one by one");
    return;
  }
#endif
  shift_each(b, n, delta);
}

namespace {

// Stores ki at idx of a node that holds key_cnt >= 0 entries.
int insert_entry(Tree* tree, const Key_Info* ki, uint8_t* node, int idx) {
  int bs = tree->ctl->blksize;
  int kc = blk_key_cnt(node);
  int es = blk_ent_size(node);
  int ks = blk_key_start(node);
  if (kc < 0 || idx < 0 || idx > kc || ki->len < 0) {
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  }
  uint16_t share = 0;
  bool shared = B_is_k_info_dup(tree, ki, node, int16_t(idx), &share) == 1;
  // The neighbour's bytes serve only a key of its own length.
  if (shared) {
    bool same_len = (idx < kc && ent_key_off(node, idx) == share && ent_key_len(node, idx) == ki->len) ||
                    (idx > 0 && ent_key_off(node, idx - 1) == share && ent_key_len(node, idx - 1) == ki->len);
    shared = same_len;
  }
  int need = es + (shared ? 0 : ki->len);
  if (ks - (int(BLK_HDR) + kc * es) < need) {  // the caller's fit test was fooled by a broken node
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  }
  uint8_t* dir = node + BLK_HDR;
  std::memmove(dir + size_t(idx + 1) * es, dir + size_t(idx) * es, size_t(kc - idx) * es);
  uint16_t off = share;
  if (!shared) {
    int end = idx == kc ? bs : le16(dir + size_t(idx + 1) * es + ENT_KEY_OFF);
    if (end < ks || end > bs) {
      std::memmove(dir + size_t(idx) * es, dir + size_t(idx + 1) * es, size_t(kc - idx) * es);
      B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
      return -1;
    }
    off = uint16_t(end - ki->len);
    // Keys of entries 0..idx-1 lie in [ks, end): they move down to make room.
    std::memmove(node + ks - ki->len, node + ks, size_t(end - ks));
    if (ki->len) std::memcpy(node + off, ki->key, size_t(ki->len));
    set_blk_key_start(node, uint16_t(ks - ki->len));
    shift_key_offs(node, idx, -ki->len);
  }
  set_blk_key_cnt(node, int16_t(kc + 1));
  // The slot by the entry size found above: the node's bytes have changed
  // since, so an accessor would read its kind again.
  uint8_t* e = dir + size_t(idx) * es;
  put_le16(e + ENT_KEY_OFF, off);
  put_le16(e + ENT_KEY_LEN, uint16_t(ki->len));
  put_le32(e + ENT_ITEM, uint32_t(ki->item));
  if (es == NODE_ENT) put_le32(e + ENT_CHILD, uint32_t(ki->child));
  return 1;
}

}  // namespace

int B_first_key_below(Tree* tree, Blk_Nbr n, uint8_t** leaf, Key_Info* ki, int16_t context) {
  Blk_Nbr leafno = 0;
  uint8_t* b = B_get_low_leaf(tree, n, &leafno);
  if (!b) return -1;
  if (blk_key_cnt(b) < 1) {
    rlse_blk(tree->ctl->pool_file, b);
    B_fail(CB_ERR_CORRUPT, context);
    return -1;
  }
  ki->key = ent_key(b, 0);
  ki->len = int16_t(ent_key_len(b, 0));
  ki->item = ent_item(b, 0);
  *leaf = b;
  return 1;
}

Key_Info B_entry_info(const uint8_t* node, int i) {
  Key_Info e;
  e.key = ent_key(node, i);
  e.len = int16_t(ent_key_len(node, i));
  e.item = ent_item(node, i);
  e.dup_ok = 1;
  e.child = blk_is_leaf(node) ? 0 : ent_child(node, i);
  return e;
}

int B_addkey_here(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx) {
  if (blk_is_leaf(node)) return insert_entry(tree, ki, node, idx);
  B_reshaped(tree->ctl);
  if (idx != -1) return insert_entry(tree, ki, node, idx);

  // The new child becomes the low_path.
  if (blk_key_cnt(node) == -1) {
    set_blk_low_path(node, ki->child);
    set_blk_key_cnt(node, 0);
    return 1;
  }
  // The old low_path turns into entry 0, keyed by the first entry below it.
  Blk_Nbr old_low = blk_low_path(node);
  uint8_t* leaf = nullptr;
  Key_Info low;
  if (B_first_key_below(tree, old_low, &leaf, &low, CB_CON_INS_NODE) == -1) return -1;
  low.dup_ok = ki->dup_ok;
  low.child = old_low;
  set_blk_low_path(node, ki->child);
  int r = insert_entry(tree, &low, node, 0);
  if (r == -1) set_blk_low_path(node, old_low);
  if (B_rlse_node(tree, leaf, CB_CON_INS_NODE) == -1) return -1;
  return r;
}

namespace {

// B_rmvkey_here without the count of the shape.
void remove_entry(Tree* tree, uint8_t* node, int16_t idx) {
  int kc = blk_key_cnt(node);
  if (!blk_is_leaf(node) && idx == -1) {
    if (kc <= 0) {
      if (kc == 0) set_blk_key_cnt(node, -1);  // no low_path any more
      return;
    }
    set_blk_low_path(node, ent_child(node, 0));
    idx = 0;
  }
  // Only entries of the directory can go.
  if (kc < 1 || idx < 0 || idx >= kc) return;
  int es = blk_ent_size(node);
  bool shared = (idx > 0 && B_shares_key(node, idx - 1, idx)) || (idx < kc - 1 && B_shares_key(node, idx, idx + 1));
  int off = ent_key_off(node, idx);
  int len = ent_key_len(node, idx);
  uint8_t* dir = node + BLK_HDR;
  std::memmove(dir + size_t(idx) * es, dir + size_t(idx + 1) * es, size_t(kc - idx - 1) * es);
  std::memset(dir + size_t(kc - 1) * es, 0, size_t(es));
  set_blk_key_cnt(node, int16_t(kc - 1));
  if (shared || len == 0) return;
  int ks = blk_key_start(node);
  int bs = tree->ctl->blksize;
  if (off < ks || off + len > bs) return;  // a sound node never has this
  std::memmove(node + ks + len, node + ks, size_t(off - ks));
  std::memset(node + ks, 0, size_t(len));
  set_blk_key_start(node, uint16_t(ks + len));
  shift_key_offs(node, idx, len);
}

}  // namespace

void B_rmvkey_here(Tree* tree, uint8_t* node, int16_t idx) {
  if (!blk_is_leaf(node)) B_reshaped(tree->ctl);
  remove_entry(tree, node, idx);
}

int B_rekey_here(Tree* tree, uint8_t* node, int16_t idx, const Key_Info* ki) {
  const int kc = blk_key_cnt(node);
  // Entry 0 would be placed against the low_path's key: left to re-creation.
  if (blk_is_leaf(node) || idx < 1 || idx >= kc || ki->len < 0) return 0;
  // Bytes of its own, and a new key in its place and equal to neither
  // neighbour (a re-created entry would share an equal neighbour's bytes).
  if (B_shares_key(node, idx - 1, idx) || (idx + 1 < kc && B_shares_key(node, idx, idx + 1))) return 0;
  for (int n : {idx - 1, idx + 1}) {
    if (n >= kc) continue;
    // One compare of the keys gives the order and the equality.
    const Key_Info e = B_entry_info(node, n);
    const int keys = B_key_cmp(tree, ki->key, ki->len, e.key, e.len);
    const int order = B_item_order(keys, ki->item, e.item);
    if (n < idx ? order <= 0 : order >= 0) return 0;
    if (ki->len > 0 && keys == 0) return 0;
  }
  // The keys of entries 0..idx-1 lie in [ks, off), the old key in
  // [off, end): the first move by what the new key frees (or takes), as
  // removal and insertion would move them, and the new key ends at end.
  const int bs = tree->ctl->blksize, ks = blk_key_start(node);
  const int off = ent_key_off(node, idx), len = ent_key_len(node, idx);
  const int end = idx + 1 < kc ? ent_key_off(node, idx + 1) : bs;
  const int delta = len - ki->len;
  if (off + len != end || ks > off || end > bs || ks + delta < int(BLK_HDR) + kc * NODE_ENT) return 0;
  std::memmove(node + ks + delta, node + ks, size_t(off - ks));
  if (delta > 0) std::memset(node + ks, 0, size_t(delta));
  set_blk_key_start(node, uint16_t(ks + delta));
  shift_key_offs(node, idx, delta);
  if (ki->len) std::memcpy(node + off + delta, ki->key, size_t(ki->len));
  set_ent_key_off(node, idx, uint16_t(off + delta));
  set_ent_key_len(node, idx, uint16_t(ki->len));
  set_ent_item(node, idx, ki->item);
  return 1;
}

int B_repair_parent_entry(Tree* tree, Blk_Nbr parent, Blk_Nbr child, const uint8_t* first_leaf, bool* rekeyed,
                          int16_t context) {
  *rekeyed = false;
  uint8_t* p = B_get_node(tree, parent, context);
  if (!p) return -1;
  if (!blk_is_leaf(p)) {
    for (int i = 0; i < blk_key_cnt(p); ++i) {
      if (ent_child(p, i) != child) continue;
      if (first_leaf && blk_is_leaf(first_leaf) && blk_key_cnt(first_leaf) > 0) {
        const Key_Info first = B_entry_info(first_leaf, 0);
        std::vector<uint8_t> plain;
        if constexpr (kCheckFastPaths) plain.assign(p, p + tree->ctl->blksize);
        *rekeyed = B_rekey_here(tree, p, int16_t(i), &first) == 1;
        if constexpr (kCheckFastPaths) {
          if (*rekeyed) {
            // What the removal of the entry and its re-creation leave.
            Key_Info again = first;
            again.child = child;
            remove_entry(tree, plain.data(), int16_t(i));
            B_check_same(insert_entry(tree, &again, plain.data(), i) == 1 &&
                             std::memcmp(plain.data(), p, plain.size()) == 0,
                         "a parent entry re-keyed in place differs from its removal and re-creation");
          }
        }
      }
      if (!*rekeyed) B_rmvkey_here(tree, p, int16_t(i));
      return B_put_node(tree, p, FLUSH_LATER, context);
    }
  }
  return B_rlse_node(tree, p, context);
}
