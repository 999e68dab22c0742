/*
 * Lays out index files as byte strings: the control record as block 0, then leaves and interior
 * nodes of the same size. image_tree() plans the blocks and the control fields and passes both to
 * image_file(), which renders them one after another; hand-made block lists can enter there
 * directly. A block's number is its position in the file, so block n is element n - 1 of the list.
 * Numbers are stored through the little-endian put functions.
 */
#include "testkit/index_image.h"

#include <cstdlib>
#include <cstring>

#include "common/le.h"

namespace {

uint8_t* at(std::string* s, size_t off) { return reinterpret_cast<uint8_t*>(&(*s)[off]); }

struct Level {
  std::vector<int32_t> blocks;  // block numbers, left to right
  std::vector<ImageEntry> lowest;  // lowest entry under each block
};

}  // namespace

void image_put16(std::string* file, size_t off, uint16_t v) { put_le16(at(file, off), v); }
void image_put32(std::string* file, size_t off, uint32_t v) { put_le32(at(file, off), v); }

// XORs the twelve words in bytes 0 to 23 and stores the result at 24, so that all thirteen words
// XOR to zero. Call it after the last change to those bytes.
void image_fix_parity(std::string* file) {
  uint16_t p = 0;
  for (size_t i = 0; i < 24; i += 2) p ^= le16(at(file, i));
  image_put16(file, 24, p);
}

std::string image_ctl(const ImageCtl& c) {
  std::string b(size_t(c.blksize), '\0');
  image_put16(&b, 0, uint16_t(c.blksize));
  image_put32(&b, 2, uint32_t(c.root));
  image_put32(&b, 6, uint32_t(c.last_blk));
  image_put32(&b, 10, uint32_t(c.first_leaf));
  image_put32(&b, 14, uint32_t(c.last_leaf));
  image_put32(&b, 18, uint32_t(c.empty_list));
  image_put16(&b, 22, c.depth);
  image_fix_parity(&b);
  return b;
}

std::string image_block(int blksize, const ImageBlock& blk) {
  std::string b(size_t(blksize), '\0');
  const size_t esz = blk.leaf ? 8 : 12;
  const auto& es = blk.entries;
  // Offsets: entry 0's key lies lowest and the last key ends at blksize.
  std::vector<size_t> off(es.size());
  size_t end = size_t(blksize);
  // Walks back from the block's end, so each key ends where the next begins. With blksize 512 and
  // the keys "a", "bb", "bb", sharing gives the last two entries offset 510 and the first 509.
  for (size_t i = es.size(); i-- > 0;) {
    bool shared = blk.share_equal && i + 1 < es.size() && !es[i].key.empty() &&
                  es[i].key == es[i + 1].key;
    off[i] = shared ? off[i + 1] : end - es[i].key.size();
    end = off[i];
  }
  // The directory grows up from byte 16 towards the keys; the two may meet but not overlap.
  if (16 + es.size() * esz > end) std::abort();  // the fixture does not fit its block
  image_put32(&b, 0, blk.leaf ? 0xFFFFFFFFu : uint32_t(blk.low_path));
  image_put32(&b, 4, uint32_t(blk.left));
  image_put32(&b, 8, uint32_t(blk.right));
  image_put16(&b, 12, uint16_t(es.size()));
  image_put16(&b, 14, uint16_t(end));
  for (size_t i = 0; i < es.size(); i++) {
    size_t e = 16 + i * esz;
    image_put16(&b, e, uint16_t(off[i]));
    image_put16(&b, e + 2, uint16_t(es[i].key.size()));
    image_put32(&b, e + 4, uint32_t(es[i].item));
    if (!blk.leaf) image_put32(&b, e + 8, uint32_t(es[i].child));
    if (!es[i].key.empty()) std::memcpy(&b[off[i]], es[i].key.data(), es[i].key.size());
  }
  return b;
}

std::string image_file(const ImageCtl& ctl, const std::vector<ImageBlock>& blocks) {
  std::string f = image_ctl(ctl);
  for (const auto& b : blocks) f += image_block(ctl.blksize, b);
  return f;
}

// Builds from the leaves up. Nine entries with per_leaf 2 and per_node 4 give leaves 1 to 5, nodes
// 6 and 7 and root 8, at depth 3. per_leaf must be at least 1 and per_node at least 2, or the
// loops never finish.
std::string image_tree(int blksize, const std::vector<ImageEntry>& entries, int per_leaf,
                       int per_node) {
  ImageCtl ctl;
  ctl.blksize = blksize;
  // No entries means a control record alone, with root and depth 0.
  if (entries.empty()) return image_ctl(ctl);
  std::vector<ImageBlock> blocks;
  Level level;
  for (size_t i = 0; i < entries.size(); i += size_t(per_leaf)) {
    ImageBlock leaf;
    for (size_t j = i; j < entries.size() && j < i + size_t(per_leaf); j++)
      leaf.entries.push_back({entries[j].key, entries[j].item, 0});
    blocks.push_back(leaf);
    // Taken after the push, so the size is the new block's number.
    level.blocks.push_back(int32_t(blocks.size()));
    level.lowest.push_back(leaf.entries[0]);
  }
  ctl.first_leaf = level.blocks.front();
  ctl.last_leaf = level.blocks.back();
  ctl.depth = 1;
  for (;;) {
    for (size_t i = 0; i < level.blocks.size(); i++) {
      // Siblings can be linked only now that the whole level is numbered; 0 marks either end.
      ImageBlock& b = blocks[size_t(level.blocks[i]) - 1];
      b.left = i > 0 ? level.blocks[i - 1] : 0;
      b.right = i + 1 < level.blocks.size() ? level.blocks[i + 1] : 0;
    }
    if (level.blocks.size() == 1) break;
    Level up;
    for (size_t i = 0; i < level.blocks.size(); i += size_t(per_node)) {
      ImageBlock node;
      node.leaf = false;
      // The first child hangs on low_path and gets no entry. Each further child is entered under
      // the lowest entry below it, so four children take three entries, and a lone child takes
      // none.
      node.low_path = level.blocks[i];
      for (size_t j = i + 1; j < level.blocks.size() && j < i + size_t(per_node); j++)
        node.entries.push_back({level.lowest[j].key, level.lowest[j].item, level.blocks[j]});
      blocks.push_back(node);
      up.blocks.push_back(int32_t(blocks.size()));
      // This node does not store its own lowest entry, but the level above needs it as a
      // separator.
      up.lowest.push_back(level.lowest[i]);
    }
    level = up;
    ctl.depth++;
  }
  ctl.root = level.blocks[0];
  ctl.last_blk = int32_t(blocks.size());
  return image_file(ctl, blocks);
}

ImageBlock image_leaf(int32_t left, int32_t right, std::vector<ImageEntry> entries) {
  ImageBlock b;
  b.left = left;
  b.right = right;
  b.entries = std::move(entries);
  return b;
}

ImageBlock image_node(int32_t low_path, int32_t left, int32_t right, std::vector<ImageEntry> entries) {
  ImageBlock b = image_leaf(left, right, std::move(entries));
  b.leaf = false;
  b.low_path = low_path;
  return b;
}
