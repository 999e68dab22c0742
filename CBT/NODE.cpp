// Reading tree blocks safely (the three ways of cbt_internal.h), one-field
// header accessors, the descents to a leaf that takes a key and to the
// leftmost leaf, and node initialisation.
#include <algorithm>

#include "CBT/cbt_internal.h"

// Index files come from outside: a block is used only when its header,
// directory and key bytes lie inside it. The header is looked at on every
// fetch; the directory only when the bytes are new from the file (below).
namespace {

int header_sound(const Tree* tree, const uint8_t* block) {
  int blksize = tree->ctl->blksize;
  Blk_Nbr low = blk_low_path(block);
  int cnt = blk_key_cnt(block);
  bool leaf = low == LEAF_LOW_PATH;
  if (leaf ? cnt < 0 : cnt < -1) return 0;
  if (!leaf && low < 0) return 0;
  if (!leaf && low == 0 && cnt != -1) return 0;  // a released block
  int dir_end = int(BLK_HDR) + std::max(cnt, 0) * blk_ent_size(block);
  int key_start = blk_key_start(block);
  return dir_end <= key_start && key_start <= blksize ? 1 : 0;
}

int entries_sound(const Tree* tree, const uint8_t* block) {
  const int blksize = tree->ctl->blksize;
  const int cnt = blk_key_cnt(block);
  const int key_start = blk_key_start(block);
  const size_t es = size_t(blk_ent_size(block));
  const uint8_t* e = block + BLK_HDR;
  for (int i = 0; i < cnt; i++, e += es) {
    int off = le16(e + ENT_KEY_OFF), len = le16(e + ENT_KEY_LEN);
    if (off + len > blksize) return 0;
    if (len > 0 && off < key_start) return 0;
  }
  return 1;
}

}  // namespace

int B_node_sound(const Tree* tree, const uint8_t* block) {
  return header_sound(tree, block) && entries_sound(tree, block);
}

Blk_Nbr B_walk_limit(const Tree* tree) {
  Blk_Nbr n = std::min(tree->ctl->last_blk, blk_count(tree->ctl->pool_file));
  return std::max<Blk_Nbr>(n, 1);
}

namespace {

// The lent buffer of tree block n, which must lie in 1..last_blk.
Buf_Hdr* tree_buf(Tree* tree, Blk_Nbr n, int16_t context) {
  Buf_Hdr* buf = nullptr;
  if (n >= 1 && n <= tree->ctl->last_blk) buf = get_buf(tree->ctl->pool_file, n);
  if (!buf) B_fail(CB_ERR_GET_BLK, context);
  return buf;
}

}  // namespace

uint8_t* B_get_blk_nbr(Tree* tree, Blk_Nbr n, int16_t context) {
  Buf_Hdr* buf = tree_buf(tree, n, context);
  return buf ? buf->data : nullptr;
}

namespace {

// The check B_get_node makes: the header always, the directory only when
// the bytes are new from the file. In the test builds, a block checked
// before must still pass the whole check.
bool lent_sound(const Tree* tree, const Buf_Hdr* buf) {
  const uint8_t* block = buf->data;
  if (!header_sound(tree, block)) return false;
  if (!buf_vetted(buf)) return entries_sound(tree, block);
  if constexpr (kCheckFastPaths)
    B_check_same(B_node_sound(tree, block), "a block checked once is no longer sound");
  return true;
}

}  // namespace

uint8_t* B_get_node(Tree* tree, Blk_Nbr n, int16_t context) {
  Buf_Hdr* buf = tree_buf(tree, n, context);
  if (!buf) return nullptr;
  if (!lent_sound(tree, buf)) {
    rlse_blk(tree->ctl->pool_file, buf->data);
    B_fail(CB_ERR_CORRUPT, context);
    return nullptr;
  }
  vet_buf(buf);
  return buf->data;
}

int B_rlse_node(Tree* tree, uint8_t* block, int16_t context) {
  if (rlse_blk(tree->ctl->pool_file, block) == 1) return 1;
  B_fail(CB_ERR_RLSE_BLK, context);
  return -1;
}

int B_put_node(Tree* tree, uint8_t* block, int flush, int16_t context) {
  if (put_blk(tree->ctl->pool_file, block, flush) == 1) return 1;
  B_fail(CB_ERR_PUT_BLK, context);
  return -1;
}

namespace {

// Reads one header field of block n.
template <class T, class Read>
int read_field(Tree* tree, Blk_Nbr n, T* out, int16_t context, Read read) {
  if (const uint8_t* seen = B_glance_used(tree, n)) {
    *out = read(seen);
    return 1;
  }
  uint8_t* block = B_get_blk_nbr(tree, n, context);
  if (!block) return -1;
  *out = read(block);
  return B_rlse_node(tree, block, context);
}

// Writes one sibling field of block n; the write reaches the disk later.
int write_field(Tree* tree, Blk_Nbr n, Blk_Nbr v, int16_t context, void (*write)(uint8_t*, Blk_Nbr)) {
  uint8_t* block = B_get_blk_nbr(tree, n, context);
  if (!block) return -1;
  write(block, v);
  return B_put_node(tree, block, FLUSH_LATER, context);
}

}  // namespace

int B_get_low_path(Tree* tree, Blk_Nbr n, Blk_Nbr* out) {
  return read_field(tree, n, out, CB_CON_LOW_PATH, blk_low_path);
}
int B_get_right(Tree* tree, Blk_Nbr n, Blk_Nbr* out) {
  return read_field(tree, n, out, CB_CON_GET_RIGHT, blk_right);
}
int B_get_left(Tree* tree, Blk_Nbr n, Blk_Nbr* out) {
  return read_field(tree, n, out, CB_CON_GET_LEFT, blk_left);
}
int B_get_key_cnt(Tree* tree, Blk_Nbr n, int16_t* out) {
  return read_field(tree, n, out, CB_CON_KEY_CNT, blk_key_cnt);
}
int B_fix_right(Tree* tree, Blk_Nbr n, Blk_Nbr v) {
  return write_field(tree, n, v, CB_CON_FIX_RIGHT, set_blk_right);
}
int B_fix_left(Tree* tree, Blk_Nbr n, Blk_Nbr v) {
  return write_field(tree, n, v, CB_CON_FIX_LEFT, set_blk_left);
}

namespace {

// The child of interior node `block` whose subtree takes ki, and its slot
// (-1: the low_path).
Blk_Nbr child_for(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx) {
  int16_t p;
  if (B_key_info_loc(tree, ki, block, &p) == 0) {
    *idx = p;
    return ent_child(block, p);
  }
  *idx = int16_t(p - 1);
  return p == 0 ? blk_low_path(block) : ent_child(block, p - 1);
}

}  // namespace

namespace {

// The buffer of a node B_glance_node may read, else nullptr.
const Buf_Hdr* glance_buf(const Tree* tree, Blk_Nbr n) {
  const Pool_File* pf = tree->ctl->pool_file;
  if (!pool_can_grow(pf->pool) || n < 1 || n > tree->ctl->last_blk) return nullptr;
  const Buf_Hdr* buf = peek_buf(pf, n);
  if (!buf || !buf_vetted(buf) || !header_sound(tree, buf->data)) return nullptr;
  if constexpr (kCheckFastPaths)
    B_check_same(B_node_sound(tree, buf->data), "a node glanced at is not sound");
  return buf;
}

}  // namespace

const uint8_t* B_glance_node(const Tree* tree, Blk_Nbr n) {
  const Buf_Hdr* buf = glance_buf(tree, n);
  return buf ? buf->data : nullptr;
}

// A fetch of a block lying in the pool, checked and with a sound header,
// finds it, passes B_get_node's test and changes nothing but its place in
// the LRU order, which touch_buf gives it.
const uint8_t* B_glance_used(Tree* tree, Blk_Nbr n) {
  const Buf_Hdr* buf = glance_buf(tree, n);
  if (!buf) return nullptr;
  touch_buf(tree->ctl->pool_file->pool, buf);
  return buf->data;
}

Blk_Nbr B_loc_subtree(Tree* tree, const Key_Info* ki, Blk_Nbr n, int16_t* idx) {
  uint8_t* block = B_get_node(tree, n, CB_CON_LOC_SUBTREE);
  if (!block) return -1;
  if (blk_is_leaf(block)) {  // only interior nodes have children
    B_rlse_node(tree, block, CB_CON_LOC_SUBTREE);
    B_fail(CB_ERR_CORRUPT, CB_CON_LOC_SUBTREE);
    return -1;
  }
  const Blk_Nbr child = child_for(tree, ki, block, idx);
  if (B_rlse_node(tree, block, CB_CON_LOC_SUBTREE) != 1) return -1;
  return child;
}

namespace {

// One level of a descent: node n is read once. Its low_path tells a leaf
// (0 returned) from an interior node, whose child and slot for ki are
// added to the path (1); -1 after B_fail. The errors are those of reading
// the low_path (context 24), of a released block or a loop (20, context
// 21) and of an interior node that is not sound (20, context 30).
int descend_step(Tree* tree, const Key_Info* ki, Blk_Nbr n, Ins_Path* path, Blk_Nbr* child) {
  const int d = path->depth;
  const uint8_t* block = B_glance_node(tree, n);
  Buf_Hdr* buf = nullptr;
  if (!block) {
    buf = tree_buf(tree, n, CB_CON_LOW_PATH);
    if (!buf) return -1;
    block = buf->data;
  }
  auto given_back = [&](int result, int16_t context) {
    if (buf && B_rlse_node(tree, buf->data, context) != 1) return -1;
    return result;
  };
  const Blk_Nbr low = blk_low_path(block);
  if (low == LEAF_LOW_PATH) {
    path->leaf = n;
    path->rightmost = path->rightmost && blk_right(block) == 0;
    return given_back(0, CB_CON_LOW_PATH);
  }
  if (low == 0 || d >= B_MAX_DEPTH) {
    given_back(-1, CB_CON_LOW_PATH);
    B_fail(CB_ERR_CORRUPT, CB_CON_INS_NODE);
    return -1;
  }
  if (buf) {
    if (!lent_sound(tree, buf)) {
      given_back(-1, CB_CON_LOC_SUBTREE);
      B_fail(CB_ERR_CORRUPT, CB_CON_LOC_SUBTREE);
      return -1;
    }
    vet_buf(buf);
  }
  int16_t slot = -1;
  *child = child_for(tree, ki, block, &slot);
  path->blk[d] = n;
  path->slot[d] = slot;
  path->depth = d + 1;
  path->rightmost = path->rightmost && blk_right(block) == 0 && slot == blk_key_cnt(block) - 1;
  return given_back(1, CB_CON_LOC_SUBTREE);
}

}  // namespace

int B_descend(Tree* tree, const Key_Info* ki, Ins_Path* path) {
  path->depth = 0;
  path->rightmost = true;
  Blk_Nbr n = tree->ctl->root;
  for (;;) {
    const int r = descend_step(tree, ki, n, path, &n);
    if (r != 1) return r == 0 ? 1 : -1;
  }
}

uint8_t* B_get_low_leaf(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf) {
  Blk_Nbr limit = B_walk_limit(tree);
  for (Blk_Nbr steps = 0;; steps++) {
    if (steps > limit) {  // the low paths loop
      B_fail(CB_ERR_CORRUPT, CB_CON_LOW_BLK);
      return nullptr;
    }
    *leaf = n;
    uint8_t* block = B_get_node(tree, n, CB_CON_LOW_BLK);
    if (!block) return nullptr;
    n = blk_low_path(block);
    if (n == LEAF_LOW_PATH) return block;
    if (B_rlse_node(tree, block, CB_CON_LOW_BLK) != 1) return nullptr;
  }
}

int B_loc_low_blk(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf) {
  uint8_t* block = B_get_low_leaf(tree, n, leaf);
  if (!block) return -1;
  return B_rlse_node(tree, block, CB_CON_LOW_BLK);
}

int B_cmp_low_path(Tree* tree, const Key_Info* ki, const uint8_t* block, int* result) {
  if (blk_key_cnt(block) == -1) {
    *result = -1;
    return 1;
  }
  Blk_Nbr leaf_nbr;
  uint8_t* leaf = B_get_low_leaf(tree, blk_low_path(block), &leaf_nbr);
  if (!leaf) return -1;
  // An empty leaf holds nothing the key could sort below.
  *result = blk_key_cnt(leaf) <= 0
                ? 1
                : B_key_item_cmp(tree, ki->key, ki->len, ki->item, ent_key(leaf, 0),
                                 int16_t(ent_key_len(leaf, 0)), ent_item(leaf, 0));
  return B_rlse_node(tree, leaf, CB_CON_LOW_BLK);
}

void B_init_node(uint8_t* block, Blk_Nbr low_path, Blk_Nbr left, Blk_Nbr right, uint16_t key_start) {
  set_blk_low_path(block, low_path);
  set_blk_left(block, left);
  set_blk_right(block, right);
  set_blk_key_cnt(block, -1);
  set_blk_key_start(block, key_start);
}

void B_init_leaf(uint8_t* block, Blk_Nbr left, Blk_Nbr right, uint16_t key_start) {
  B_init_node(block, LEAF_LOW_PATH, left, right, key_start);
  set_blk_key_cnt(block, 0);
}
