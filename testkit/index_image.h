// Index files laid out byte by byte, for read-side fixtures and for checking
// what the library writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageEntry {
  std::string key;
  int32_t item = 0;
  int32_t child = 0;  // interior entries only
};

struct ImageBlock {
  bool leaf = true;
  int32_t low_path = 0;  // interior nodes; a leaf always gets -1
  int32_t left = 0, right = 0;
  std::vector<ImageEntry> entries;
  bool share_equal = true;  // neighbours with equal, non-empty key bytes share one copy
};

struct ImageCtl {
  int blksize = 512;
  int32_t root = 0, last_blk = 0, first_leaf = 0, last_leaf = 0, empty_list = 0;
  uint16_t depth = 0;
};

// A leaf and an interior node with their sibling links, for block lists.
ImageBlock image_leaf(int32_t left, int32_t right, std::vector<ImageEntry> entries);
ImageBlock image_node(int32_t low_path, int32_t left, int32_t right, std::vector<ImageEntry> entries);

// Block 0: the control record with its parity, zeros up to blksize.
std::string image_ctl(const ImageCtl& ctl);
// One node or leaf of blksize bytes: header, directory, key bytes packed at
// the end in directory order, zeros between.
std::string image_block(int blksize, const ImageBlock& block);

// A whole file: block 0 from ctl, then blocks 1.. in order.
std::string image_file(const ImageCtl& ctl, const std::vector<ImageBlock>& blocks);

// A sound tree of the given entries (already in tree order): leaves of at
// most per_leaf entries, interior levels of at most per_node children, one
// root. Block numbers count from 1 in leaf order, then level by level.
std::string image_tree(int blksize, const std::vector<ImageEntry>& entries, int per_leaf,
                       int per_node = 4);

// Field patches on a file image (offsets as in the file).
void image_put16(std::string* file, size_t off, uint16_t v);
void image_put32(std::string* file, size_t off, uint32_t v);
// Recomputes the control record's parity after a patch of block 0.
void image_fix_parity(std::string* file);
