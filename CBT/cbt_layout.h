// Layout of an index file: the control record and the node format.
//
// All integers are little-endian. The file is an array of blocks of
// `blksize` bytes; block n starts at byte n * blksize. Block 0 holds the
// control record, the rest of it zero; blocks 1..last_blk are interior
// nodes, leaves or released blocks. Every field is reached through the
// offsets below, never through a struct laid over the bytes.
//
// Control record (block 0), 26 bytes:
//
//   OFFSET  SIZE  FIELD
//      0      2   blksize     bytes in a block, MIN_BLKSIZE or more
//      2      4   root        block of the root node; 0 while the tree is empty
//      6      4   last_blk    highest block number in the file
//     10      4   first_leaf  leftmost leaf
//     14      4   last_leaf   rightmost leaf
//     18      4   empty_list  first block of the released chain; 0 when none
//     22      2   depth       levels, the leaves counted; 0 while empty
//     24      2   parity      XOR of the 12 words before it
//
// A node (blocks 1..last_blk):
//
//   +--------------------+  0
//   | header             |
//   +--------------------+  BLK_HDR (16)
//   | directory          |  key_cnt entries in key order
//   +--------------------+
//   | free space         |
//   +--------------------+  key_start
//   | key bytes          |  packed in directory order
//   +--------------------+  blksize
//
// Block header, 16 bytes:
//
//   OFFSET  SIZE  FIELD
//      0      4   low_path    -1 in a leaf; in an interior node the child
//                             below entry 0; 0 in a released block
//      4      4   left_sib    left neighbour on the level, 0 at the edge; in a
//                             released block the next block of the chain
//      8      4   right_sib   right neighbour on the level, 0 at the edge
//     12      2   key_cnt     signed; -1 in an interior node without a
//                             low_path yet
//     14      2   key_start   offset of the lowest key byte; blksize when
//                             there are none
//
// Directory entry, 8 bytes in a leaf, 12 in an interior node:
//
//   OFFSET  SIZE  FIELD
//      0      2   key_off     offset of the key bytes in the block
//      2      2   key_len
//      4      4   item        the record the key stands for
//      8      4   child       interior only: the subtree this entry leads to;
//                             its key and item are those of the first entry
//                             of the leftmost leaf below it
//
// Neighbours with equal keys may share one copy of the key bytes (the same
// key_off and key_len); a key of length 0 shares nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CBT/cbtree.h"

// Control record.
constexpr size_t CTL_BLKSIZE = 0;
constexpr size_t CTL_ROOT = 2;
constexpr size_t CTL_LAST_BLK = 6;
constexpr size_t CTL_FIRST_LEAF = 10;
constexpr size_t CTL_LAST_LEAF = 14;
constexpr size_t CTL_EMPTY_LIST = 18;
constexpr size_t CTL_DEPTH = 22;
constexpr size_t CTL_PARITY = 24;
constexpr size_t CTL_SIZE = 26;
constexpr int CTL_WORDS = 12;  // words covered by the parity

// Block header.
constexpr size_t BLK_LOW_PATH = 0;
constexpr size_t BLK_LEFT_SIB = 4;
constexpr size_t BLK_RIGHT_SIB = 8;
constexpr size_t BLK_KEY_CNT = 12;
constexpr size_t BLK_KEY_START = 14;
constexpr size_t BLK_HDR = 16;

// Directory entry.
constexpr size_t ENT_KEY_OFF = 0;
constexpr size_t ENT_KEY_LEN = 2;
constexpr size_t ENT_ITEM = 4;
constexpr size_t ENT_CHILD = 8;
constexpr int LEAF_ENT = 8;
constexpr int NODE_ENT = 12;

constexpr Blk_Nbr LEAF_LOW_PATH = -1;  // low_path of every leaf
constexpr int16_t MIN_BLKSIZE = 33;
constexpr int KEY_OVERHEAD = int(BLK_HDR) + NODE_ENT;  // header + one interior entry

static_assert(CTL_PARITY == 2 * CTL_WORDS, "the parity follows the words it covers");
static_assert(CTL_SIZE == CTL_PARITY + 2, "the parity word ends the control record");
static_assert(KEY_OVERHEAD == 28, "a key must leave room for a header and one interior entry");
