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

// Adds delta to the key offsets of entries 0..n-1: key bytes moved as one.
inline void shift_key_offs(uint8_t* b, int n, int delta) {
  const size_t es = size_t(blk_ent_size(b));
  uint8_t* e = b + BLK_HDR + ENT_KEY_OFF;
  for (int j = 0; j < n; ++j, e += es) put_le16(e, uint16_t(le16(e) + delta));
}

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
// The bytes of block blk when a buffer holds it, else nullptr: neither lent
// nor moved in the LRU order, for a glance just before the block is got.
const uint8_t* peek_blk(const Pool_File* pf, Blk_Nbr blk);
// The same, with the buffer's check mark in *vetted, only while the pool can
// still grow: it then gives up no block, so a use left out of the LRU order
// changes nothing. nullptr otherwise, and the block is got as usual.
const uint8_t* peek_blk_growing(const Pool_File* pf, Blk_Nbr blk, bool* vetted);
// Pool bookkeeping for tests and walk bounds.
const Buf_Hdr* find_buf(const Pool* pool, const uint8_t* data);
Blk_Nbr blk_count(const Pool_File* pf);

// ---------------------------------------------------------------------------
// Library frame (CBINIT, CBEXIT, CTLREC, BTREE, ...).

// The rightmost path of a tree, root to last leaf, as an insertion that went
// down it found it: each interior level's node and the slot taken (its
// last). A key past every entry of the tree takes the same path, so while
// no insertion has changed an interior node (but by a re-keying in place)
// the next such key needs no descent (CBINSERT).
constexpr int APPEND_PATH_MAX = 16;  // deeper trees always descend
struct Append_Path {
  bool valid = false;
  int depth = 0;  // interior levels
  Blk_Nbr blk[APPEND_PATH_MAX] = {};
  int16_t slot[APPEND_PATH_MAX] = {};
  Blk_Nbr leaf = 0;
};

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
  Append_Path append;
  int16_t open_cnt = 0;
  Pool_File* pool_file = nullptr;
  std::string path;
  bool read_only = false;  // opened by cbopen_read: never written back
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
  // Set while the key is known to differ from both neighbours of slot
  // apart_idx of the node at apart_node, as the node stands: the tests for
  // shared key bytes there need not compare again.
  const uint8_t* apart_node = nullptr;
  int16_t apart_idx = -1;
};

inline bool B_known_apart(const Key_Info* ki, const uint8_t* block, int idx) {
  return ki->apart_node == block && ki->apart_idx == idx;
}

int B_key_item_cmp(const Tree* tree, const uint8_t* key, int16_t len, Item item,
                   const uint8_t* ekey, int16_t elen, Item eitem);
int B_loc_key(const Tree* tree, const uint8_t* key, int16_t len, Item item,
              const uint8_t* block, int16_t* idx);
int B_key_info_loc(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t* idx);
int B_node_keycmp(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx);
int B_key_match(const Tree* tree, const uint8_t* b1, int16_t i1, const uint8_t* b2, int16_t i2);
int B_cur_key_match(Tree* tree, const uint8_t* key, int16_t len);
int B_cmp_low_path(Tree* tree, const Key_Info* ki, const uint8_t* block, int* result);
int B_is_dup_error(const Tree* tree, const Key_Info* ki, const uint8_t* block, int16_t idx);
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

Blk_Nbr B_loc_subtree(Tree* tree, const Key_Info* ki, Blk_Nbr n, int16_t* idx);
// Tree block n read where it lies (peek_blk_growing) when it was checked
// before and its header is sound; nullptr: get it instead (NODE).
const uint8_t* B_glance_node(const Tree* tree, Blk_Nbr n);
int B_loc_low_blk(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf);
// B_loc_low_blk that keeps the leaf it ends on: got, for the caller to give
// back; nullptr after B_fail.
uint8_t* B_get_low_leaf(Tree* tree, Blk_Nbr n, Blk_Nbr* leaf);
int B_get_low_path(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
// B_get_low_path of a block the caller gets next: read in place when held.
int B_next_low_path(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_right(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_left(Tree* tree, Blk_Nbr n, Blk_Nbr* out);
int B_get_key_cnt(Tree* tree, Blk_Nbr n, int16_t* out);
int B_fix_right(Tree* tree, Blk_Nbr n, Blk_Nbr v);
int B_fix_left(Tree* tree, Blk_Nbr n, Blk_Nbr v);
void B_init_node(uint8_t* block, Blk_Nbr low_path, Blk_Nbr left, Blk_Nbr right, uint16_t key_start);
void B_init_leaf(uint8_t* block, Blk_Nbr left, Blk_Nbr right, uint16_t key_start);

// Checks of blocks read from the file (NODE). A node is sound when its
// header, directory and every entry's key bytes lie inside the block and it
// is not a released block (low_path 0 with entries). 1 / 0; no status set.
int B_node_sound(const Tree* tree, const uint8_t* block);
// get_blk of a tree block: n must lie in 1..last_blk (else error 6), the read
// must succeed (6) and the block must be sound (20, the block given back).
// The context is the caller's step. Null on failure.
uint8_t* B_get_node(Tree* tree, Blk_Nbr n, int16_t context);
// As B_get_node without the soundness test, for header fields only (every
// block holds a whole header).
uint8_t* B_get_blk_nbr(Tree* tree, Blk_Nbr n, int16_t context);
// rlse_blk / put_blk with the errors 9 / 8 in the caller's context.
int B_rlse_node(Tree* tree, uint8_t* block, int16_t context);
int B_put_node(Tree* tree, uint8_t* block, int flush, int16_t context);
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
// MAKEFIT, OFFLEFT, OFFRIGHT, GEBLOCK, MOVEKEY, HERE, DELNODE, JOINNODE).

// What an insertion step did (B_ins_node, B_add_low_key, B_add_key,
// B_make_key_fit, the splits, the offloads, B_ins_child_key and
// B_resync_parent). Any outcome but B_STORED and B_STORED_REKEYED may
// leave a parent without entries for its children: the parent level is
// resynced and, at the top, a new root made.
enum : int {
  B_FAILED = -1,          // the library's failure result
  B_STORED = 1,           // the entry is stored; no other node changed
  B_UNSHIFTED = 1,        // an offload found no room in the sibling: nothing moved
  B_SPLIT = 2,            // the node was split to take the entry
  B_SHIFTED = 4,          // entries went to a sibling (an offload leaves the
                          // entry to its caller, B_make_key_fit stores it)
  B_STORED_SHIFTING = 5,  // entries went to a sibling, the entry was stored on the way
  B_STORED_REKEYED = 3,   // as B_STORED_SHIFTING, and the parent entry that changed
                          // was re-keyed in place: the parent lacks no entry
};
// The outcome changed which nodes stand on the level: the parent needs a resync.
inline bool B_needs_resync(int r) { return r == B_SPLIT || r == B_SHIFTED || r == B_STORED_SHIFTING; }
int B_ins_new_tree(Tree* tree, Key_Info* ki);
int B_ins_tree(Tree* tree, Key_Info* ki);
int B_add_low_key(Tree* tree, Key_Info* ki, Blk_Nbr blk, Blk_Nbr parent, int16_t parent_idx);
// The path the last B_add_low_key went down and the outcome in its leaf
// (B_FAILED when it stopped above one), for CBINSERT to keep (INSNODE).
const Append_Path& B_descent_path(int* leaf_outcome);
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
int B_right_offload(Tree* tree, Key_Info* ki, uint8_t* node, int16_t idx, Blk_Nbr parent,
                    int16_t parent_idx);
int B_left_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent,
                   int16_t parent_idx);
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
// The removal steps need the tree for its block size.
void B_rmvkey_here(Tree* tree, uint8_t* node, int16_t idx);
void B_del_key(Tree* tree, Blk_Nbr blk, uint8_t* node, int16_t idx);
int B_move_right(Tree* tree, Blk_Nbr blk, int16_t k);
int B_move_left(Tree* tree, Blk_Nbr blk, int16_t k);
// Cursors and marks of every handle on the tree's file that stand in block
// `from` at an index in [lo, hi) move to block `to`, index + delta (MOVEKEY).
void B_move_cursors(Tree* tree, Blk_Nbr from, int lo, int hi, Blk_Nbr to, int delta);
// Those standing at (blk, idx) go past the end: state -3, block and index -1.
void B_end_cursors(Tree* tree, Blk_Nbr blk, int idx);
// Removes from parent the entry whose child is `child`, if it has one, for
// B_resync_parent to re-create. With `settled` (nothing below the parent
// changes before its resync) the entry is re-keyed in place instead where
// B_rekey_here can, and *rekeyed says so; `held` is the child's block when
// the caller holds it (OFFLEFT).
int B_rmv_child_entry(Tree* tree, Blk_Nbr parent, Blk_Nbr child, const uint8_t* held, bool settled, bool* rekeyed,
                      int16_t context);
// What an offload that stored the entry tells its caller once the parent
// entry of the node whose first key changed was dealt with.
inline int B_offload_outcome(int r, bool rekeyed) { return r == B_STORED_SHIFTING && rekeyed ? B_STORED_REKEYED : r; }
// Gives interior entry idx the key and item of ki, its child kept, when that
// leaves the bytes its removal and the re-creation of an entry for ki at the
// same place would leave: 1 done, 0 not so (nothing changed) (HERE).
int B_rekey_here(Tree* tree, uint8_t* node, int16_t idx, const Key_Info* ki);
// Entry i of a node as a Key_Info (dup_ok 1), its key pointing into the node (HERE).
Key_Info B_entry_info(const uint8_t* node, int i);
// Key, length and item of entry 0 of the leftmost leaf under n (the key an
// interior low_path stands for); the leaf stays pinned in *leaf for as long
// as the Key_Info is used (HERE).
int B_first_key_below(Tree* tree, Blk_Nbr n, uint8_t** leaf, Key_Info* ki, int16_t context);
