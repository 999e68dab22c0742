// CBT: B+tree index files of fixed-size blocks behind one LRU buffer pool.
//
// The whole public interface of the index library. Every function returns
// 1 for success and -1 (or a null handle) for failure unless said otherwise;
// after a failure cbfcncode names the public function, cbconcode the step
// that failed and cberrcode the cause (tables below, texts from cbconmsg,
// cberrmsg and cbfcnmsg). The library never prints on its own except through
// cbprterr, and never ends the program.
//
// Use: cbinit once; cbcreate, cbcreate_fd, cbopen or cbopen_read per index
// file;
// cbhead/cbnext/cbkey/cbfind/cbinsert on the handles; cbclose per handle;
// cbexit once.
//
// Parts of the library no program of the suite calls, and why they are here:
// - The removal path (DELNODE, JOINNODE, ROOT, MOVEKEY): B_del_node,
//   B_compress_tree, B_combined_space, B_join_node, B_release_node,
//   B_rmv_root, B_move_left, B_end_cursors. There is no cbdelete; these are
//   the node operations a deletion function would be built on, kept so that
//   the library's set of node operations is whole; only the removal tests
//   run them. Insertion does use the entry-level removal (B_del_key,
//   B_rmvkey_here) when it shifts entries to a sibling.
// - Marks: there is no cbmark, so no handle's mark is ever set and the mark
//   branches of the cursor bookkeeping stay idle.
// - cbflush, cbbufsize, cbbufcnt, cbaddbufs, cbrmbufs: pool control for the
//   tree checker, the tests and the benchmarks; the programs write back
//   through cbclose and cbexit.
// - cbconmsg, cberrmsg, cbfcnmsg: the programs report through cbprterr,
//   which uses them.
// - The function numbers of cbtail, cbprev, cbdelete and the other
//   functions this library does not provide: the status texts are a fixed
//   table, so their slots stay.
#pragma once

#include <cstdint>

// Block number of an index file; 0 means none (block 0 is the control block).
using Blk_Nbr = int32_t;
// The value stored with every key; ordered as a signed number.
using Item = int32_t;

// Key order: (key 1, length 1, key 2, length 2) -> exactly -1, 0 or 1.
using Cb_Cmp = int (*)(const uint8_t* key1, int len1, const uint8_t* key2, int len2);

// A handle on an open index file, from cbcreate, cbcreate_fd, cbopen or
// cbopen_read.
struct Tree;

// Status variables.
extern int16_t cbfcncode;  // public function called last
extern int16_t cbconcode;  // step that failed
extern int16_t cberrcode;  // what went wrong
// The system's error number (errno) behind the last failure to open a file
// (CB_ERR_OPEN, CB_ERR_CREATE), for a message naming the reason;
// EWOULDBLOCK when another program holds the file locked. 0 otherwise.
extern int cboserr;

// Function numbers (cbfcncode).
enum : int16_t {
  CB_FCN_NONE = 0,
  CB_FCN_CBINIT = 1,
  CB_FCN_CBEXIT = 2,
  CB_FCN_CBCLOSE = 3,
  CB_FCN_CBCREATE = 4,
  CB_FCN_CBFLUSH = 5,
  CB_FCN_CBOPEN = 6,
  CB_FCN_CBHEAD = 7,
  CB_FCN_CBTAIL = 8,
  CB_FCN_CBNEXT = 9,
  CB_FCN_CBPREV = 10,
  CB_FCN_CBCURR = 11,
  CB_FCN_CBKEY = 12,
  CB_FCN_CBKEYLEN = 13,
  CB_FCN_CBINSERT = 14,
  CB_FCN_CBDELETE = 15,
  CB_FCN_CBMODIFY = 16,
  CB_FCN_CBFIND = 17,
  CB_FCN_CBFINDITEM = 18,
  CB_FCN_CBMARK = 19,
  CB_FCN_CBFINDMARK = 20,
  CB_FCN_CBBUFCNT = 21,
  CB_FCN_CBBUFSIZE = 22,
  CB_FCN_CBADDBUFS = 23,
  CB_FCN_CBRMBUFS = 24,
  CB_FCN_CBDEPTH = 25,
  CB_FCN_CBBLKSIZE = 26,
  CB_FCN_LAST = 26
};

// Context numbers (cbconcode).
enum : int16_t {
  CB_CON_NONE = 0,               // no context set
  CB_CON_CREATE = 1,             // creating new btree file
  CB_CON_OPEN = 2,               // opening btree file for read/write
  CB_CON_RELEASE_ALL = 3,        // releasing all resources
  CB_CON_ALLOC_POOL = 4,         // allocating buffer pool
  CB_CON_FREE_POOL = 5,          // releasing buffer pool
  CB_CON_ALLOC_CTL = 6,          // allocating control record
  CB_CON_READ_CTL = 7,           // reading control record
  CB_CON_WRITE_CTL = 8,          // writing control record
  CB_CON_MAKE_CTL = 9,           // making new control record
  CB_CON_VALIDATE = 10,          // validating arguments
  CB_CON_ALLOC_TREE = 11,        // allocating a new tree
  CB_CON_FREE_TREE = 12,         // releasing tree structure space
  CB_CON_CUR_ITEM = 13,          // getting item from leaf
  CB_CON_LAST_LEAF = 14,         // positioning to last leaf
  CB_CON_CUR_LEAF = 15,          // positioning to current leaf
  CB_CON_NEXT_KEY = 16,          // positioning to next key
  CB_CON_PREV_KEY = 17,          // positioning to previous key
  CB_CON_CLOSE_FILE = 18,        // physically closing file
  CB_CON_CUR_KEY = 19,           // getting current key
  CB_CON_FIND_LEAF = 20,         // finding leaf containing key
  CB_CON_INS_NODE = 21,          // inserting key into node
  CB_CON_FIRST_NODE = 22,        // making first node in a tree
  CB_CON_EMPTY_BLOCK = 23,       // getting unused or new empty block
  CB_CON_LOW_PATH = 24,          // getting low path value
  CB_CON_DEL_EMPTY_TREE = 25,    // deleting from empty tree
  CB_CON_DEL_UNUSED = 26,        // deleting from unused block
  CB_CON_DEL_KEY = 27,           // deleting key from node
  CB_CON_SHIFT_RIGHT = 28,       // shifting keys to right sibling
  CB_CON_SHIFT_LEFT = 29,        // shifting keys to left sibling
  CB_CON_LOC_SUBTREE = 30,       // locating sub-tree containing key
  CB_CON_LOW_BLK = 31,           // locating leaf at end of low path
  CB_CON_FIX_RIGHT = 32,         // fixing right sibling pointer
  CB_CON_FIX_LEFT = 33,          // fixing left sibling pointer
  CB_CON_MOVE_RIGHT = 34,        // moving keys to right sibling
  CB_CON_MOVE_LEFT = 35,         // moving keys to left sibling
  CB_CON_MOVE_LOW_RIGHT = 36,    // moving low path key to the right
  CB_CON_MOVE_LOW_LEFT = 37,     // moving low path key to the left
  CB_CON_MAKE_ROOT = 38,         // making new root node
  CB_CON_GET_RIGHT = 39,         // getting block number of right sibling
  CB_CON_GET_LEFT = 40,          // getting block number of left sibling
  CB_CON_KEY_CNT = 41,           // get key count from node
  CB_CON_RESYNC = 42,            // re-syncronizing parent and child nodes
  CB_CON_SWAP_KEY = 43,          // swapping key in parent for new key
  CB_CON_SAME_PARENT = 44,       // checking for same parent
  CB_CON_NODE_SPACE = 45,        // checking node space
  CB_CON_RMV_PARENT_KEYS = 46,   // removing unused keys in parent
  CB_CON_JOIN = 47,              // joining two nodes
  CB_CON_RMV_ROOT = 48,          // removing root node
  CB_CON_FLUSH = 49,             // flushing btree to disk
  CB_CON_MARK = 50,              // positioning to mark in index
  CB_CON_LAST = 50
};

// Error numbers (cberrcode).
enum : int16_t {
  CB_ERR_NONE = 0,            // no error
  CB_ERR_CREATE = 1,          // cannot create a btree file
  CB_ERR_OPEN = 2,            // cannot open a btree file
  CB_ERR_NO_POOL = 3,         // no buffer pool
  CB_ERR_POOL = 4,            // buffer pool error
  CB_ERR_MEMORY = 5,          // out of memory
  CB_ERR_GET_BLK = 6,         // error getting disk block
  CB_ERR_EMPTY_BLK = 7,       // error getting empty block
  CB_ERR_PUT_BLK = 8,         // error putting disk block
  CB_ERR_RLSE_BLK = 9,        // error releasing disk block
  CB_ERR_FLUSH = 10,          // error flushing blocks to disk
  CB_ERR_CLOSE = 11,          // error closing LRU buffered file
  CB_ERR_PARITY = 12,         // control record parity error
  CB_ERR_BLKSIZE = 13,        // btree block size error
  CB_ERR_BAD_CTL = 14,        // invalid control record pointer
  CB_ERR_BAD_TREE = 15,       // invalid tree pointer
  CB_ERR_BAD_CURSOR = 16,     // invalid block or index cursor
  CB_ERR_DUP_KEY = 17,        // duplicate key not allowed
  CB_ERR_DUP_PAIR = 18,       // duplicate key/item pair
  CB_ERR_EMPTY_TREE = 19,     // tree has no index entries
  CB_ERR_CORRUPT = 20,        // node in tree is corrupted
  CB_ERR_NOT_FOUND = 21,      // key not found
  CB_ERR_NO_MARK = 22,        // no mark in index
  CB_ERR_LAST = 22
};

// Library frame.
int cbinit(int16_t count, int16_t size);  // 0 = default: 5 buffers, 512 bytes
int cbexit();
Tree* cbcreate(const char* path, Cb_Cmp cmp, int16_t blksize);  // null cmp = cbkeycmp
// cbcreate on a file the caller has already opened for reading and writing
// (and may hold locked), never looked up by a name: the file is emptied and
// the new index written into it, byte for byte as cbcreate writes one.
// `name` stands for the file among the library's open files (as cbcreate's
// path does: handles on one name share its blocks; it is not opened). The
// library works on a duplicate of fd and closes only that: fd stays open
// and the caller's, to close (and to sync) after cbclose or cbexit has
// written every block. Null on failure, as cbcreate (error 1 when fd
// cannot be duplicated or emptied).
Tree* cbcreate_fd(int fd, const char* name, Cb_Cmp cmp, int16_t blksize);
Tree* cbopen(const char* path, Cb_Cmp cmp);
// cbopen for a program that only reads the index: the file is opened
// read-only under a shared lock (kept until the last handle on it closes),
// so that no program rewrites it meanwhile, and closing or flushing the
// handle writes nothing, not even the control record. Null when the file
// cannot be opened (CB_ERR_OPEN, cboserr saying why: EWOULDBLOCK when
// another program holds it exclusively) or is no index, as cbopen. A write
// through such a handle fails (CB_ERR_PUT_BLK).
Tree* cbopen_read(const char* path, Cb_Cmp cmp);
int cbclose(Tree* tree);
int cbflush(Tree* tree);
int16_t cbbufsize();  // 0 when the library is not started
int16_t cbbufcnt();
int16_t cbaddbufs(int16_t n);  // number added
int16_t cbrmbufs(int16_t n);   // number removed; at least 4 buffers stay
// Lets the pool grow by itself, up to `limit` buffers in all, whenever its
// least recently used buffer holds a block (0: it keeps its size, as after
// cbinit). For a program that writes a whole index in one run: its blocks,
// new ones at the end of the file included (which are otherwise written at
// once), stay in memory, up to the limit, until the file is flushed. cbbufcnt
// counts only the buffers asked for. 1, or -1 without a pool (error 3).
int cbgrowbufs(int32_t limit);

// Status reporting. The texts are constant and owned by the library.
void cbprterr();  // "context: ..., function: ...\n<error text>\n" on stdout
const char* cbconmsg(int n);
const char* cberrmsg(int n);
const char* cbfcnmsg(int n);

// Cursor moves: 1 on an entry (item stored), -3 no (more) entries, -1 failure.
int cbhead(Tree* tree, Item* item);
int cbnext(Tree* tree, Item* item);
// Copies the key under the cursor (NUL added when it is shorter than size):
// 1, or the cursor state -2 (never positioned) / -3 (past the end), or -1.
int cbkey(Tree* tree, void* buf, int size);
// First entry at or after key: 2 key found, 3 cursor on the next greater
// entry, -3 nothing at or after the key, -1 failure.
int cbfind(Tree* tree, const void* key, int len, Item* item);
// Adds (key, item); dup_ok nonzero allows equal keys with different items.
int cbinsert(Tree* tree, const void* key, int len, Item item, int dup_ok);

// Default key order: bytes compared with letter case folded, a shorter key
// before a longer one with the same beginning.
int cbkeycmp(const uint8_t* key1, int len1, const uint8_t* key2, int len2);

// The case fold cbkeycmp applies, for the whole process. The order differs
// only for a letter against one of [ \ ] ^ _ ` (0x5B-0x60). An index must be
// read with the fold its writer used: the user-name index is built with
// upper-case letters (cbkeycmp_upper), the area indexes are read with
// CB_FOLD_LOWER (the default).
enum : int { CB_FOLD_LOWER = 0, CB_FOLD_UPPER = 1 };
int cbkeyfold(int fold);  // sets the fold, returns the previous one

// cbkeycmp's order with letters always folded to upper case, whatever
// cbkeyfold says: for a handle that must keep that order on its own.
int cbkeycmp_upper(const uint8_t* key1, int len1, const uint8_t* key2, int len2);
