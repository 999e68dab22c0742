// Internals of the index library, shared by its source files.
//
// The on-disk layout and its offsets are in cbt_layout.h. Blocks are lent
// by the pool (get_blk / empty_blk) and given back with put_blk or
// rlse_blk; fields are reached through the accessors below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CBT/cbt_layout.h"
#include "CBT/cbtree.h"
#include "common/le.h"

// ---------------------------------------------------------------------------
// Checks of the fast paths. The test and fuzz builds compile the library
// with WREN_CHECK_FAST_PATHS: each fast path then also takes the plain path
// it stands for and aborts, with a message naming it, when the two differ.
// Elsewhere kCheckFastPaths is false and the checks, each inside an
// `if constexpr`, are not compiled.
#ifdef WREN_CHECK_FAST_PATHS
constexpr bool kCheckFastPaths = true;
#else
constexpr bool kCheckFastPaths = false;
#endif
// Writes "index library: <what>" to stderr and aborts when !same (FASTPATH).
void B_check_same(bool same, const char* what);
// 1 when the library was built with the checks (for the tests of them).
int B_fast_paths_checked();

// ---------------------------------------------------------------------------
// Header fields of a block.
inline Blk_Nbr blk_low_path(const uint8_t* b) { return les32(b + BLK_LOW_PATH); }
inline Blk_Nbr blk_left(const uint8_t* b) { return les32(b + BLK_LEFT_SIB); }
inline Blk_Nbr blk_right(const uint8_t* b) { return les32(b + BLK_RIGHT_SIB); }
inline int16_t blk_key_cnt(const uint8_t* b) { return les16(b + BLK_KEY_CNT); }
inline uint16_t blk_key_start(const uint8_t* b) { return le16(b + BLK_KEY_START); }
inline void set_blk_low_path(uint8_t* b, Blk_Nbr v) { put_le32(b + BLK_LOW_PATH, uint32_t(v)); }
inline void set_blk_left(uint8_t* b, Blk_Nbr v) { put_le32(b + BLK_LEFT_SIB, uint32_t(v)); }
inline void set_blk_right(uint8_t* b, Blk_Nbr v) { put_le32(b + BLK_RIGHT_SIB, uint32_t(v)); }
inline void set_blk_key_cnt(uint8_t* b, int16_t v) { put_le16(b + BLK_KEY_CNT, uint16_t(v)); }
inline void set_blk_key_start(uint8_t* b, uint16_t v) { put_le16(b + BLK_KEY_START, v); }

inline bool blk_is_leaf(const uint8_t* b) { return blk_low_path(b) == LEAF_LOW_PATH; }
inline int blk_ent_size(const uint8_t* b) { return blk_is_leaf(b) ? LEAF_ENT : NODE_ENT; }

// Directory entry i of a block.
inline uint8_t* ent_ptr(uint8_t* b, int i) { return b + BLK_HDR + size_t(i) * size_t(blk_ent_size(b)); }
inline const uint8_t* ent_ptr(const uint8_t* b, int i) {
  return b + BLK_HDR + size_t(i) * size_t(blk_ent_size(b));
}
inline uint16_t ent_key_off(const uint8_t* b, int i) { return le16(ent_ptr(b, i) + ENT_KEY_OFF); }
inline uint16_t ent_key_len(const uint8_t* b, int i) { return le16(ent_ptr(b, i) + ENT_KEY_LEN); }
inline Item ent_item(const uint8_t* b, int i) { return les32(ent_ptr(b, i) + ENT_ITEM); }
inline Blk_Nbr ent_child(const uint8_t* b, int i) { return les32(ent_ptr(b, i) + ENT_CHILD); }
inline const uint8_t* ent_key(const uint8_t* b, int i) { return b + ent_key_off(b, i); }
inline void set_ent_key_off(uint8_t* b, int i, uint16_t v) { put_le16(ent_ptr(b, i) + ENT_KEY_OFF, v); }
inline void set_ent_key_len(uint8_t* b, int i, uint16_t v) { put_le16(ent_ptr(b, i) + ENT_KEY_LEN, v); }
inline void set_ent_item(uint8_t* b, int i, Item v) { put_le32(ent_ptr(b, i) + ENT_ITEM, uint32_t(v)); }
inline void set_ent_child(uint8_t* b, int i, Blk_Nbr v) { put_le32(ent_ptr(b, i) + ENT_CHILD, uint32_t(v)); }

// Adds delta to the key offsets of entries 0..n-1: key bytes moved as one
// (HERE).
void shift_key_offs(uint8_t* b, int n, int delta);

// ---------------------------------------------------------------------------
// Singly linked lists whose elements carry a `next` pointer (MEMBER).
template <class T>
void add_member(T** list, T* elem) {
  elem->next = *list;
  *list = elem;
}
template <class T>
int is_member(T* const* list, const T* elem) {
  for (const T* p = *list; p; p = p->next)
    if (p == elem) return 1;
  return 0;
}
template <class T>
int del_member(T** list, T* elem) {
  for (T** link = list; *link; link = &(*link)->next) {
    if (*link == elem) {
      *link = elem->next;
      elem->next = nullptr;
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Buffer pool (BUFPOOL, BLOCKIO).

struct Buf_Hdr {
  Buf_Hdr* next = nullptr;  // towards the most recently used end
  Buf_Hdr* prev = nullptr;  // towards the least recently used end
  int16_t pin_cnt = 0;
  int fd = -1;              // file handle for write-back; -1 = holds no block
  uint32_t file_id = 0;     // identity of the Pool_File open; 0 = none
  Blk_Nbr blk = -1;
  int16_t size = 0;         // block size of the file the block belongs to
  int16_t dirty = 0;
  bool retired = false;     // removed by shrink_pool; its slab lives on
  bool vetted = false;      // checked by its holder since the bytes came from the file
  bool fresh = false;       // never used since expand_pool made it (Pool::fresh)
  uint64_t used = 0;        // Pool::clock at its last use (the LRU order, see use_buf)
  uint8_t* data = nullptr;  // the pool's bufsize bytes
};

// Buffers are made a slab at a time (one per expand_pool), headers and data
// each in one array, so a data pointer leads to its header by arithmetic.
struct Buf_Slab {
  Buf_Slab* next = nullptr;
  Buf_Hdr* hdrs = nullptr;
  uint8_t* data = nullptr;
  int count = 0;
  int live = 0;             // buffers not yet retired; the slab goes at 0
};

struct Pool {
  Pool* next = nullptr;
  Buf_Hdr* head = nullptr;  // least recently used
  Buf_Hdr* tail = nullptr;  // most recently used
  int16_t bufsize = 0;
  Buf_Slab* slabs = nullptr;     // newest (largest) first
  int count = 0;            // buffers in the list
  Buf_Hdr* recent[4] = {};  // the last buffers lent, tried first on give-back
  unsigned recent_next = 0;
  int grow_limit = 0;       // most buffers the pool may grow to by itself; 0 = fixed
  // Buffers never used since they were made: they lie at the head of the
  // list, so the next buffers taken are these, and no block is given up.
  int fresh = 0;
  uint64_t clock = 0;       // counts the uses of buffers
  bool unsettled = false;   // uses only stamped: the list is not in LRU order
};

// A file's table of held blocks comes in chunks of 1,024 blocks (16 KiB),
// each made when one of its blocks is first held and freed when it holds
// none: there are never more chunks than buffers, however large the file.
// The top level takes 8 bytes per 1,024 blocks of the file.
constexpr int BP_REF_SHIFT = 10;

// A block's buffer and its bytes, side by side: one load finds both.
struct Blk_Ref {
  Buf_Hdr* hdr = nullptr;
  uint8_t* data = nullptr;
};

struct Ref_Chunk {
  uint32_t held = 0;  // entries that name a buffer
  Blk_Ref refs[size_t(1) << BP_REF_SHIFT];
};

struct Pool_File {
  Pool_File* next = nullptr;
  int fd = -1;
  uint32_t id = 0;          // never reused, so a stale buffer never matches a later open
  Pool* pool = nullptr;
  int16_t blksize = 0;
  Blk_Nbr nblks = 0;        // whole blocks the file holds, counting new ones held dirty
  // ref_chunks[n >> BP_REF_SHIFT]->refs[n % 1024] is block n's buffer, or
  // none; a chunk not made holds no block.
  std::vector<std::unique_ptr<Ref_Chunk>> ref_chunks;
};

// bufpool_err codes.
enum : int16_t {
  BP_OK = 0,
  BP_BAD_POOL = 1,
  BP_NO_MEMORY = 2,
  BP_NO_BUFFER = 3,
  BP_DISK = 4,
  BP_PINNED = 6,
  BP_BLKSIZE = 7,
  BP_BAD_FILE = 8
};
extern int16_t bufpool_err;

// put_blk modes.
enum Flush : int { FLUSH_LATER = 0, FLUSH_NOW = 1 };

Pool* mk_pool(int16_t bufsize, int16_t count);
int free_pool(Pool* pool);
int expand_pool(Pool* pool, int count);  // number added
int shrink_pool(Pool* pool, int count);  // number removed
// Lets the pool add buffers, when the least recently used one holds a block,
// until it has `limit` buffers (0: the pool keeps its size).
void grow_pool_to(Pool* pool, int limit);
// Opens a file whose first word (the block size) is 33 to bufsize bytes.
Pool_File* open_blks(const char* path, Pool* pool);
// The same on a file already open for reading and writing: once it
// succeeds, the pool file owns fd (close_blks closes it); on failure fd
// stays the caller's.
Pool_File* open_blks_fd(int fd, Pool* pool);
int close_blks(Pool_File* pf);
uint8_t* get_blk(Pool_File* pf, Blk_Nbr blk);
uint8_t* empty_blk(Pool_File* pf, Blk_Nbr blk);
int put_blk(Pool_File* pf, uint8_t* data, int flush);
int rlse_blk(Pool_File* pf, uint8_t* data);
int flush_blks(Pool_File* pf);
int readblk(int fd, Blk_Nbr blk, int16_t size, uint8_t* buf);
int writeblk(int fd, Blk_Nbr blk, int16_t size, const uint8_t* buf);
// `count` consecutive blocks from `first`, in one write.
int writeblks(int fd, Blk_Nbr first, int count, int16_t size, const uint8_t* buf);
// get_blk that gives the lent buffer itself (its data is the block), for
// callers that keep the check mark.
Buf_Hdr* get_buf(Pool_File* pf, Blk_Nbr blk);
// A mark the pool keeps per buffer for its callers' checks of block bytes:
// vet_buf sets it; the pool clears it whenever the buffer takes new bytes
// from outside its holders (read from the file, or emptied). Changes the
// holders make themselves keep it. buf_vetted is 1 while it is set.
int buf_vetted(const Buf_Hdr* buf);
void vet_buf(Buf_Hdr* buf);
// The buffer that holds block blk, else nullptr: neither lent nor moved in
// the LRU order. The only read of a block outside get_buf; its one caller
// (B_glance_node) asks pool_can_grow first.
const Buf_Hdr* peek_buf(const Pool_File* pf, Blk_Nbr blk);
// The use of buf that a get and a give-back of its block would make, for
// a read of it that stands for them (B_glance_used): the LRU order stays as
// they would leave it.
void touch_buf(Pool* pool, const Buf_Hdr* buf);
// Asks for the lines of block blk from memory when the pool holds it (a
// hint: nothing is lent, moved or checked), for a caller that will get it
// soon and has other work to do first. pf must be open.
void prefetch_blk(const Pool_File* pf, Blk_Nbr blk);
// The one gate of every fast path that reads or holds blocks outside the
// LRU order: true while a pool allowed to grow (cbgrowbufs) gives up no
// block it holds for the next one: it may still add buffers, or it has
// buffers never used yet (its last growth may have reached the limit). Then
// no use of a block decides which block goes, so a read that is not lent
// (B_glance_node) changes nothing, and new blocks may be held dirty
// (B_get_empty_block). A fixed pool, or one at its limit with every buffer
// used, answers false: each block is got and given back, in LRU order.
inline bool pool_can_grow(const Pool* pool) {
  return pool->grow_limit > 0 && (pool->count < pool->grow_limit || pool->fresh > 0);
}
// Pool bookkeeping for tests and walk bounds.
const Buf_Hdr* find_buf(const Pool* pool, const uint8_t* data);
Blk_Nbr blk_count(const Pool_File* pf);

// ---------------------------------------------------------------------------
// Library frame (CBINIT, CBEXIT, CTLREC, BTREE, ...).

// The path an insertion goes down: each interior level's node and the slot
// taken there (-1: the low_path), root first, and the leaf at its end.
constexpr int B_MAX_DEPTH = 64;  // interior levels: a longer chain of them loops
struct Ins_Path {
  int depth = 0;  // interior levels; 0 when the root is the leaf
  Blk_Nbr blk[B_MAX_DEPTH] = {};
  int16_t slot[B_MAX_DEPTH] = {};
  Blk_Nbr leaf = 0;
  // Down the right edge: the last slot of each node, none with a right
  // sibling, to a leaf without one. Keys past every entry take this path.
  bool rightmost = false;
};
// Copies the levels that take part (a whole copy is 400 bytes).
void B_copy_path(Ins_Path* to, const Ins_Path& from);
bool B_same_path(const Ins_Path& a, const Ins_Path& b);

struct Ctl_Rec {
  // The on-disk words, authoritative while the file is open.
  int16_t blksize = 0;
  Blk_Nbr root = 0;
  Blk_Nbr last_blk = 0;
  Blk_Nbr first_leaf = 0;
  Blk_Nbr last_leaf = 0;
  Blk_Nbr empty_list = 0;
  uint16_t depth = 0;
  uint16_t parity = 0;
  Ctl_Rec* next = nullptr;
  // Counts the changes of the tree's shape (B_reshaped): a node made or
  // released, the root dropped, an interior entry added or removed,
  // entries moved between siblings. A re-keying in place is none.
  uint64_t shape = 1;
  // A copy of an insertion's rightmost path, right while shape is still
  // kept_shape (0: none kept): no node on it has changed its entries, the
  // root, depth and last leaf are as they were (CBINSERT).
  Ins_Path kept;
  uint64_t kept_shape = 0;
  int16_t open_cnt = 0;
  Pool_File* pool_file = nullptr;
  std::string path;
  bool read_only = false;  // opened by cbopen_read: never written back
};

// The tree's shape changed: the one place that drops the kept rightmost
// path, called by each step that changes the shape.
inline void B_reshaped(Ctl_Rec* ctl) { ++ctl->shape; }

// What a handle's insertions work with and learn, one insertion at a time
// (CBINSERT, INSNODE, MAKEFIT).
struct Ins_State {
  Ins_Path path;                          // the path the last insertion went down
  const uint8_t* stored_node = nullptr;   // where B_add_key stored its last entry
  int16_t stored_idx = -1;                // (-1: as a new low_path)
  int splits = 0;                         // splits under way (nested through B_ins_node)
};

struct Tree {
  Tree* next = nullptr;
  Ctl_Rec* ctl = nullptr;
  Cb_Cmp cmp = nullptr;
  int16_t cur_state = -2;  // -2 not positioned, 1 on an entry, -3 past the end
  Blk_Nbr cur_blk = -1;
  int16_t cur_idx = -1;
  int16_t mark_state = -1;
  Blk_Nbr mark_blk = -1;
  int16_t mark_idx = -1;
  Blk_Nbr cur_hops = 0;    // leaves crossed since the cursor was placed (loop guard)
  Ins_State ins;
};

// Cursor states.
enum : int16_t { CUR_ON = 1, CUR_UNSET = -2, CUR_END = -3 };

extern Pool* B_cbtpool;
extern Tree* B_valid_trees;
extern Ctl_Rec* B_ctl_list;
extern int16_t B_bufsize;
extern int16_t B_bufcnt;

// Records the failure of a step.
inline void B_fail(int16_t err, int16_t con) {
  cberrcode = err;
  cbconcode = con;
}

void B_clearbufs();
Tree* B_treealloc(Cb_Cmp cmp, Ctl_Rec* ctl);
int B_treefree(Tree* tree);
int B_is_tree_valid(const Tree* tree);
Ctl_Rec* B_ctlalloc(const char* path);
Ctl_Rec* B_ctlfind(const char* path);
int B_ctlfree(Ctl_Rec* ctl);
int B_is_ctl_valid(const Ctl_Rec* ctl);
int B_ctlload(Ctl_Rec* ctl);
int B_ctlsave(Ctl_Rec* ctl);
int B_ctlmake(Ctl_Rec* ctl, int16_t blksize);
uint16_t B_calc_parity(const uint16_t* words, int count);
// Checks the handle, then its control record (15 / 14, context 10): 1 / 0.
int B_check_tree(const Tree* tree);
// Undoes a failed create or open: frees the handle, and the control record
// when no other handle uses it.
void B_drop_handle(Tree* tree, Ctl_Rec* ctl);
// A new handle on the path's control record (found, or made with open_cnt 0).
Tree* B_new_handle(const char* path, Cb_Cmp cmp);

// ---------------------------------------------------------------------------
// Keys and node search (CBKEYCMP, KEYVALID, SPACE, NODE).

struct Key_Info {
  const uint8_t* key = nullptr;
  int16_t len = 0;
  Item item = 0;
  int16_t dup_ok = 0;
  Blk_Nbr child = 0;
  // The key differs in key order from both neighbours of slot apart_idx of
  // the node at apart_node (B_known_apart): the tests for shared key bytes
  // there need not compare. Set only through an Apart_Scope.
  const uint8_t* apart_node = nullptr;
  int16_t apart_idx = -1;
};

inline bool B_known_apart(const Key_Info* ki, const uint8_t* block, int idx) {
  return ki->apart_node == block && ki->apart_idx == idx;
}

// Tells ki for as long as it lives that the key differs from both
// neighbours of slot idx of node (nullptr: nothing known). B_ins_node opens
// one around the fit test and the store of a new leaf entry, steps in which
// nothing else changes the node; anything that does runs after the scope.
struct Apart_Scope {
  Key_Info* ki;
  Apart_Scope(Key_Info* k, const uint8_t* node, int16_t idx) : ki(k) {
    ki->apart_node = node;
    ki->apart_idx = idx;
  }
  ~Apart_Scope() { ki->apart_node = nullptr; }
  Apart_Scope(const Apart_Scope&) = delete;
  Apart_Scope& operator=(const Apart_Scope&) = delete;
};

// The tree's order of two keys alone, and of key and item once the keys
// compare `key_order`: the item settles equal keys.
int B_key_cmp(const Tree* tree, const uint8_t* key, int16_t len, const uint8_t* ekey, int16_t elen);
inline int B_item_order(int key_order, Item item, Item eitem) {
  return key_order != 0 ? key_order : item < eitem ? -1 : item > eitem ? 1 : 0;
}
int B_key_item_cmp(const Tree* tree, const uint8_t* key, int16_t len, Item item,
                   const uint8_t* ekey, int16_t elen, Item eitem);
int B_loc_key(const Tree* tree, const uint8_t* key, int16_t len, Item item,
              const uint8_t* block, int16_t* idx);
int B_key_info_loc(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx);
// What a search that did not find the key and item learnt of the slot it
// gives: the key equals that of entry idx - 1 / entry idx (false where
// there is none). The search compares both neighbours on its way.
struct Key_Near {
  bool same_before = false;
  bool same_at = false;
};
// B_key_info_loc that also fills *near.
int B_key_info_loc_near(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx, Key_Near* near);
int B_node_keycmp(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx);
int B_key_match(const Tree* tree, const uint8_t* b1, int16_t i1, const uint8_t* b2, int16_t i2);
int B_cur_key_match(Tree* tree, const uint8_t* key, int16_t len);
int B_cmp_low_path(Tree* tree, const Key_Info* ki, const uint8_t* block, int* result);
int B_is_dup_error(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx);
// B_is_dup_error as the search that placed idx tells it, without comparing
// (checked against it in the test builds).
int B_dup_near(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx, const Key_Near& near);
// 1 when the new entry may share the key bytes of a neighbour of idx (equal,
// non-empty key); *key_off is that neighbour's key_off.
int B_is_k_info_dup(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx,
                    uint16_t* key_off);
// 1 when entries i and j hold one copy of key bytes: equal non-zero length
// and equal key_off. A zero-length key shares nothing, even at the same offset.
int B_shares_key(const uint8_t* block, int i, int j);
int B_is_key_valid(int len);

int B_calc_used_space(const Tree* tree, const uint8_t* block);
int B_calc_free_space(const Tree* tree, const uint8_t* block);
int B_calc_key_space(const uint8_t* block, int first, int last);
int B_key_fit(const Tree* tree, const Key_Info* ki, const uint8_t* block, int idx, int first, int last);

// Reading tree blocks (NODE): one way for each purpose.
//
// B_get_node lends a block checked sound, for a caller that changes it or
// holds it while it does more: n must lie in 1..last_blk (else error 6), the
// read must succeed (6) and the block must be sound (20, the block given
// back), in the caller's context; null on failure. Given back with
// B_put_node (changed) or B_rlse_node. The directory is checked once after
// the bytes come from the file (the pool's mark); later fetches look at the
// header alone, the library's own changes keeping a sound block sound.
uint8_t* B_get_node(Tree* tree, Blk_Nbr n, int16_t context);
// B_glance_node reads a node where it lies, neither lent nor moved in the
// LRU order, for a read given straight back with nothing else done
// meanwhile: only while pool_can_grow, and only a block checked since it
// came from the file whose header is sound. nullptr: the caller lends the
// block instead. No status set.
const uint8_t* B_glance_node(const Tree* tree, Blk_Nbr n);
// B_glance_used is B_glance_node for a read that stands for a fetch given
// straight back (B_get_node or B_get_blk_nbr, then B_rlse_node, nothing
// else done meanwhile): the block is used as they would use it. nullptr:
// the caller fetches it instead. No status set.
const uint8_t* B_glance_used(Tree* tree, Blk_Nbr n);
// B_get_blk_nbr lends a block without the soundness test, for one header
// field (every block holds a whole header); the B_get_ and B_fix_ field
// accessors below use it.
uint8_t* B_get_blk_nbr(Tree* tree, Blk_Nbr n, int16_t context);
// A node is sound when its header, directory and every entry's key bytes
// lie inside the block and it is not a released block (low_path 0 with
// entries). 1 / 0; no status set. The full check that B_get_node makes on
// bytes new from the file, and the test builds on every glance and fetch.
int B_node_sound(const Tree* tree, const uint8_t* block);
// rlse_blk / put_blk with the errors 9 / 8 in the caller's context.
int B_rlse_node(Tree* tree, uint8_t* block, int16_t context);
int B_put_node(Tree* tree, uint8_t* block, int flush, int16_t context);

// The child of interior node n whose subtree takes ki, and its slot in *idx
// (-1: the low_path); -1 after B_fail. One level of a descent, n lent.
Blk_Nbr B_loc_subtree(Tree* tree, const Key_Info* ki, Blk_Nbr n, int16_t* idx);
// The path down from the root to the leaf that takes ki, each node read
// once, glanced at where it can be, else lent and given back: 1, or -1
// after B_fail (a low_path of 0 or a chain of more than B_MAX_DEPTH
// interior nodes is error 20, context 21).
int B_descend(Tree* tree, const Key_Info* ki, Ins_Path* path);
int B_loc_low_blk(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf);
// B_loc_low_blk that keeps the leaf it ends on: got, for the caller to give
// back; nullptr after B_fail.
uint8_t* B_get_low_leaf(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf);
int B_get_low_path(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_right(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_left(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_key_cnt(Tree* tree, Blk_Nbr n, int16_t* out);
int B_fix_right(Tree* tree, Blk_Nbr n, Blk_Nbr v);
int B_fix_left(Tree* tree, Blk_Nbr n, Blk_Nbr v);
void B_init_node(uint8_t* block, Blk_Nbr low_path, Blk_Nbr left, Blk_Nbr right, uint16_t key_start);
void B_init_leaf(uint8_t* block, Blk_Nbr left, Blk_Nbr right, uint16_t key_start);

// Most blocks a walk or a descent can meet before it must have looped.
Blk_Nbr B_walk_limit(const Tree* tree);

// ---------------------------------------------------------------------------
// Cursor (CBHEAD, CBNEXT, CBKEY, CBFIND).
int B_cur_first(Tree* tree);
int B_cur_next(Tree* tree);
int B_cur_item(Tree* tree, Item* item);
int B_find_leaf(Tree* tree, const uint8_t* key, int16_t len, Item item);
void B_cur_set(Tree* tree, Blk_Nbr blk, int16_t idx);  // on an entry
void B_cur_end(Tree* tree);                            // past the end
// The leaf under the cursor, pinned, with cur_idx inside it (else error 6,
// 20 or 16 in the caller's context).
uint8_t* B_get_cur_leaf(Tree* tree, int16_t context);

// ---------------------------------------------------------------------------
// Insertion, overflow handling and removal (CBINSERT, ROOT, INSNODE,
// MAKEFIT, OFFLOAD, OFFLEFT, OFFRIGHT, GEBLOCK, MOVEKEY, HERE, DELNODE,
// JOINNODE).

// What an insertion step did (B_ins_node, B_add_key, B_make_key_fit, the
// splits, the offloads, B_ins_child_key, B_resync_parent, B_ins_down): the
// flags of what happened, or B_FAILED. An offload that moved nothing gives 0.
enum : int {
  B_FAILED = -1,   // the library's failure result
  B_STORED = 1,    // the entry is stored (by an offload perhaps in the sibling)
  B_SPLIT = 2,     // a node was split: a new node stands on the level
  B_SHIFTED = 4,   // entries went to or from a sibling
  B_RESYNC = 8,    // the parent lacks an entry for a child: its level is resynced
  B_REKEYED = 16,  // the parent entry of a node whose first key changed was
                   // re-keyed in place: it lacks nothing for that node
};
// The outcome r says that `flag` happened (never when the step failed).
inline bool B_happened(int r, int flag) { return r != B_FAILED && (r & flag) != 0; }
inline bool B_needs_resync(int r) { return B_happened(r, B_RESYNC); }
int B_ins_new_tree(Tree* tree, Key_Info* ki);
int B_ins_tree(Tree* tree, Key_Info* ki);
// The insertion at the leaf at the end of path, then the resync of each
// level above, bottom up, while the level below needs it: the one way back
// up, for a descent and for the kept rightmost path alike (CBINSERT).
int B_ins_down(Tree* tree, Key_Info* ki, const Ins_Path& path);
int B_ins_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, Blk_Nbr parent, int16_t parent_idx);
int B_add_key(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx);
int B_addkey_here(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx);
int B_resync_parent(Tree* tree, Blk_Nbr blk, int16_t idx, Blk_Nbr parent, int16_t parent_idx);
int B_ins_child_key(Tree* tree, Blk_Nbr blk, uint8_t* node, Blk_Nbr child, Blk_Nbr parent,
                    int16_t parent_idx, int16_t* idx);
int B_make_root(Tree* tree);
int B_new_root_node(Tree* tree);
int B_ins_complications(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx);
uint8_t* B_get_empty_block(Tree* tree, Blk_Nbr* blk);
int B_make_key_fit(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx);
// The offloads into the right and the left sibling under the same parent
// (OFFRIGHT, OFFLEFT); each returns 0 when there is none. B_offload is what
// they share once the sibling is known (OFFLOAD).
int B_right_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                    int16_t parent_idx);
int B_left_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx);
enum Side : int { SIDE_LEFT = 0, SIDE_RIGHT = 1 };
int B_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent, Side side);
int B_leaf_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib);
int B_leaf_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib);
int B_node_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib);
int B_node_left_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, uint8_t* sib);
int B_split_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                 int16_t parent_idx);
int B_split_keep_right(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx,
                       Blk_Nbr parent, int16_t parent_idx);
int B_split_keep_left(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx,
                      Blk_Nbr parent, int16_t parent_idx);
int B_new_right_sib(Tree* tree, Blk_Nbr blk, uint8_t* node);
int B_del_node(Tree* tree, Key_Info* ki, Blk_Nbr blk, Blk_Nbr parent, int16_t parent_idx);
int B_compress_tree(Tree* tree, Blk_Nbr parent, int16_t parent_idx);
int B_combined_space(Tree* tree, Blk_Nbr left, Blk_Nbr right);
// Nodes below this many used bytes (three quarters of the usable block) are
// offered to a join.
int B_join_threshold(const Tree* tree);
int B_join_node(Tree* tree, Blk_Nbr blk);
int B_release_node(Tree* tree, Blk_Nbr blk, uint8_t* node);
int B_rmv_root(Tree* tree);
// The in-node store and removal of one entry (HERE); the removal steps
// need the tree for its block size. In an interior node each changes the
// tree's shape (B_reshaped), as do the moves between siblings (MOVEKEY).
void B_rmvkey_here(Tree* tree, uint8_t* node, int16_t idx);
void B_del_key(Tree* tree, Blk_Nbr blk, uint8_t* node, int16_t idx);
int B_move_right(Tree* tree, Blk_Nbr blk, int16_t k);
int B_move_left(Tree* tree, Blk_Nbr blk, int16_t k);
// Cursors and marks of every handle on the tree's file that stand in block
// `from` at an index in [lo, hi) move to block `to`, index + delta (MOVEKEY).
void B_move_cursors(Tree* tree, Blk_Nbr from, int lo, int hi, Blk_Nbr to, int delta);
// Those standing at (blk, idx) go past the end: state -3, block and index -1.
void B_end_cursors(Tree* tree, Blk_Nbr blk, int idx);
// The repair of a parent entry after its child's first key changed (HERE).
// The entry whose child is `child`, looked up by its child (one repair can
// run several offloads against one parent, so an entry that already went is
// not removed twice), is re-keyed in place by entry 0 of first_leaf, the
// child itself, when the caller passes it because it changes no further
// before the parent's resync, and B_rekey_here can; else it is removed, for
// B_resync_parent to re-create. *rekeyed says which. 1 / -1. The test
// builds check every re-keying against the removal and re-creation.
int B_repair_parent_entry(Tree* tree, Blk_Nbr parent, Blk_Nbr child, const uint8_t* first_leaf, bool* rekeyed,
                          int16_t context);
// Gives interior entry idx the key and item of ki, its child kept, when that
// leaves the bytes its removal and the re-creation of an entry for ki at the
// same place would leave: 1 done, 0 not so (nothing changed).
int B_rekey_here(Tree* tree, uint8_t* node, int16_t idx, const Key_Info* ki);
// Entry i of a node as a Key_Info (dup_ok 1), its key pointing into the node (HERE).
Key_Info B_entry_info(const uint8_t* node, int i);
// Key, length and item of entry 0 of the leftmost leaf under n (the key an
// interior low_path stands for); the leaf stays pinned in *leaf for as long
// as the Key_Info is used (HERE).
int B_first_key_below(Tree* tree, Blk_Nbr n, uint8_t** leaf, Key_Info* ki, int16_t context);
