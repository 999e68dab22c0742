// Integrity check of an index file, read as bytes from disk: every invariant
// of the file format (control record, block headers, directories, packed key
// areas, key order, separators, sibling chains, released-block chain, depth).
//
// Works on the file alone (no library state), so it can run on any file,
// however broken: every offset, count and block number is checked before it
// is used, every walk is bounded by the number of blocks in the file.
// cbtcheck and the library's tests use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The key order of the tree: (key 1, length 1, key 2, length 2) -> -1, 0, 1.
using TreeKeyCmp = std::function<int(const uint8_t*, int, const uint8_t*, int)>;

struct TreeCheckOptions {
  bool unique_keys = false;  // no two entries may have equal keys
  bool zero_gaps = true;     // bytes outside header, directory and keys are zero
};

struct TreeStats {
  long entries = 0;
  int depth = 0;          // levels found by walking the tree
  long blocks = 0;        // nodes and leaves in the tree
  long leaves = 0;
  long released = 0;      // blocks on the released chain
  double leaf_fill = 0;   // used bytes of all leaves / their total size
  int blksize = 0;        // block size from the control record
  // False when the file is no index file the library would open: shorter
  // than a control record, a block size below 33 or a parity error.
  bool control_ok = false;
  long fault_block = -1;  // block of the first fault (0: control record); -1 none
};

// The first fault found, as text "block N: ..." naming its block, or "" when
// the file holds a sound tree. Stats are filled as far as the check got.
// check_tree_file reads the file (a DOS path) through the platform layer, at
// most kTreeCheckFileLimit bytes; a larger or unreadable file is a fault with
// control_ok false.
constexpr size_t kTreeCheckFileLimit = size_t(64) << 20;

std::string check_tree_bytes(const std::string& file, const TreeKeyCmp& cmp,
                             TreeStats* stats = nullptr, const TreeCheckOptions& opt = {});
std::string check_tree_file(const std::string& path, const TreeKeyCmp& cmp,
                            TreeStats* stats = nullptr, const TreeCheckOptions& opt = {});

// The same check on a tree open in the library: flushes it (cbflush) and
// reads its file back. The handle's own compare function orders the keys.
struct Tree;
std::string check_open_tree(Tree* tree, TreeStats* stats = nullptr, const TreeCheckOptions& opt = {});
