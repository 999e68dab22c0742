/*
 * Judges whether the bytes of a tree file form a sound tree, giving an empty string if so and
 * otherwise the text of the first fault met. The control record comes first, because the block
 * size and last block number it yields bound the block reads that follow. The released chain is
 * marked next, then the tree is walked from the root level by level, and a sweep finds blocks that
 * neither reached; the per-block state links these steps. Key order and separators come last,
 * since they read keys through offsets the walk has already checked. An open tree is flushed and
 * then checked from its file.
 */
#include "CBT/cbcheck.h"

#include <cstring>
#include <vector>

#include "CBT/cbt_internal.h"
#include "common/le.h"
#include "platform/dos_file.h"

namespace {

// A block leaves kUnseen at most once: meeting it again in either later state is a fault, which
// also keeps looping chains from running forever.
enum BlockState : uint8_t { kUnseen, kReleased, kInTree };

// key points into the file's bytes and is not a copy, so an Entry is usable only while those bytes
// live.
struct Entry {
  const uint8_t* key;
  int len;
  int32_t item;
};

// Keeps references to the file bytes, the compare function and the options, so all three must
// outlive run().
class Checker {
 public:
  Checker(const std::string& file, const TreeKeyCmp& cmp, const TreeCheckOptions& opt)
      : f_(reinterpret_cast<const uint8_t*>(file.data())), size_(file.size()), cmp_(cmp), opt_(opt) {}

  std::string run(TreeStats* stats);

 private:
  const uint8_t* blk(long n) const { return f_ + size_t(n) * size_t(bs_); }
  bool in_range(long n) const { return n >= 1 && n <= last_blk_; }
  // The low_path field also tells a block's kind: LEAF_LOW_PATH marks a leaf, 0 a released block,
  // and other values are the number of an interior node's leftmost child.
  bool is_leaf(long n) const { return les32(blk(n) + BLK_LOW_PATH) == LEAF_LOW_PATH; }
  int esz(long n) const { return is_leaf(n) ? LEAF_ENT : NODE_ENT; }
  int key_cnt(long n) const { return les16(blk(n) + BLK_KEY_CNT); }
  const uint8_t* ent(long n, int i) const { return blk(n) + BLK_HDR + size_t(i) * size_t(esz(n)); }
  // Does no bounds checks: offset and length come straight from the block, so check_layout must
  // have accepted the entry first.
  Entry entry(long n, int i) const {
    const uint8_t* e = ent(n, i);
    return {blk(n) + le16(e + ENT_KEY_OFF), le16(e + ENT_KEY_LEN), les32(e + ENT_ITEM)};
  }
  // For interior nodes only. Child i lies to the right of separator i and the leftmost child is in
  // low_path, so a node with 3 entries has 4 children.
  int32_t child(long n, int i) const { return les32(ent(n, i) + ENT_CHILD); }
  // Equal keys are ranked by item, so ("A", 5) comes before ("A", 9) and only an identical pair
  // compares as 0.
  int compare(const Entry& a, const Entry& b) const {
    int r = cmp_(a.key, a.len, b.key, b.len);
    if (r) return r;
    return a.item < b.item ? -1 : a.item > b.item ? 1 : 0;
  }
  // Besides building the text, notes the block number in the caller's stats, when there are any.
  std::string fault(long n, const std::string& what) const {
    if (stats_) stats_->fault_block = n;
    return "block " + std::to_string(n) + ": " + what;
  }
  std::string check_control();
  std::string check_layout(long n, bool leaf) const;
  std::string check_released();
  std::string walk_levels(long root, std::vector<std::vector<long>>* levels);
  std::string check_ends(const std::vector<std::vector<long>>& levels) const;
  std::string check_entry_order(const std::vector<long>& leaves, long* entries, long* used) const;
  std::string check_separators(const std::vector<std::vector<long>>& levels) const;

  const uint8_t* f_;
  size_t size_;
  const TreeKeyCmp& cmp_;
  const TreeCheckOptions& opt_;
  int bs_ = 0;
  long last_blk_ = 0;
  // Indexed by block number. Entry 0, the control record's block, stays kUnseen, which is why the
  // sweep in run starts at 1.
  std::vector<uint8_t> state_;
  long released_ = 0;
  TreeStats* stats_ = nullptr;
};

// Header, directory and packed key area of one node.
std::string Checker::check_layout(long n, bool leaf) const {
  const uint8_t* b = blk(n);
  int kc = key_cnt(n);
  int es = leaf ? LEAF_ENT : NODE_ENT;
  if (kc < 0) return fault(n, "key_cnt " + std::to_string(kc));
  // An interior node without entries passes, as it still has its low_path child.
  if (leaf && kc == 0) return fault(n, "empty leaf in the tree");
  long dir_end = long(BLK_HDR) + long(kc) * es;
  int ks = le16(b + BLK_KEY_START);
  if (dir_end > bs_) return fault(n, "directory runs past the block");
  if (ks < dir_end || ks > bs_) return fault(n, "key_start " + std::to_string(ks) + " out of place");
  // pos is where the next unshared key must start. In a 512-byte block with keys of 3, 3 (shared)
  // and 5 bytes, key_start is 504, the offsets are 504, 504 and 507, and pos ends at 512.
  long pos = ks;
  int prev_off = -1, prev_len = -1;
  for (int i = 0; i < kc; ++i) {
    const uint8_t* e = b + BLK_HDR + size_t(i) * es;
    int off = le16(e + ENT_KEY_OFF), len = le16(e + ENT_KEY_LEN);
    // An empty key is not treated as shared; it takes the other branch, where it must sit at pos
    // and moves it by 0.
    bool shared = len > 0 && off == prev_off && len == prev_len;
    if (shared) {
      // Entry i is within bounds here because it has the offset and length of its neighbour, which
      // has been checked already.
      Entry a = entry(n, i - 1), c = entry(n, i);
      if (cmp_(a.key, a.len, c.key, c.len) != 0)
        return fault(n, "entry " + std::to_string(i) + " shares bytes with an unequal neighbour");
    } else {
      if (off != pos) return fault(n, "key area not packed at entry " + std::to_string(i));
      if (off + len > bs_) return fault(n, "key of entry " + std::to_string(i) + " runs past the block");
      pos += len;
    }
    prev_off = off;
    prev_len = len;
  }
  if (pos != bs_) return fault(n, "key bytes do not end at the block end");
  if (opt_.zero_gaps) {
    for (long p = dir_end; p < ks; ++p)
      if (b[p]) return fault(n, "non-zero byte in the free gap at " + std::to_string(p));
  }
  return "";
}

std::string Checker::check_released() {
  long n = les32(f_ + CTL_EMPTY_LIST), prev = 0;  // prev 0: empty_list of the control record
  while (n != 0) {
    // The bad number is blamed on the block whose link holds it, not on the block it names.
    if (!in_range(n)) return fault(prev, "released chain: block number " + std::to_string(n) + " out of range");
    if (state_[n] != kUnseen) return fault(n, "released chain loops");
    if (les32(blk(n) + BLK_LOW_PATH) != 0) return fault(n, "on the released chain but low_path is not 0");
    state_[n] = kReleased;
    ++released_;
    prev = n;
    // Released blocks are chained through left_sib.
    n = les32(blk(n) + BLK_LEFT_SIB);
  }
  return "";
}

// The check, in the order its faults are reported.
std::string Checker::run(TreeStats* stats) {
  stats_ = stats;
  if (std::string e = check_control(); !e.empty()) return e;
  // Sized only now, as the division needs the block size that check_control has accepted.
  state_.assign(size_ / size_t(bs_), kUnseen);
  if (std::string e = check_released(); !e.empty()) return e;
  if (stats) stats->released = released_;
  const long root = les32(f_ + CTL_ROOT);
  std::vector<std::vector<long>> levels;
  if (root != 0) {
    if (!in_range(root)) return fault(0, "root " + std::to_string(root) + " out of range");
    if (std::string e = walk_levels(root, &levels); !e.empty()) return e;
  }
  // With root 0 no block was walked, so all blocks after the control record must be on the
  // released chain.
  for (long n = 1; n <= last_blk_; ++n)
    if (state_[n] == kUnseen) return fault(n, "neither in the tree nor released");
  if (root == 0) return "";
  if (std::string e = check_ends(levels); !e.empty()) return e;
  long entries = 0, used = 0;
  if (std::string e = check_entry_order(levels.back(), &entries, &used); !e.empty()) return e;
  if (std::string e = check_separators(levels); !e.empty()) return e;
  // Filled in only for a sound tree; after a fault these figures keep the values they had on
  // entry.
  if (stats) {
    stats->entries = entries;
    stats->depth = int(levels.size());
    for (const auto& l : levels) stats->blocks += long(l.size());
    stats->leaves = long(levels.back().size());
    // Share of the leaf blocks in use: 768 bytes used in two 512-byte leaves give 768 / 1024 =
    // 0.75.
    stats->leaf_fill = double(used) / (double(levels.back().size()) * bs_);
  }
  return "";
}

// The control record: its size, block size, parity, the zeros after it,
// and last_blk against the file's size.
std::string Checker::check_control() {
  if (size_ < CTL_SIZE) return fault(0, "file shorter than a control record");
  bs_ = les16(f_ + CTL_BLKSIZE);
  // The size is read as signed, so a negative one is refused here too, before it is used as a
  // divisor.
  if (bs_ < MIN_BLKSIZE)
    return fault(0, "block size " + std::to_string(bs_) + " below " + std::to_string(MIN_BLKSIZE));
  uint16_t parity = 0;
  for (int w = 0; w < CTL_WORDS; ++w) parity ^= le16(f_ + 2 * w);
  if (parity != le16(f_ + CTL_PARITY)) return fault(0, "control record parity error");
  if (stats_) {
    stats_->control_ok = true;
    stats_->blksize = bs_;
  }
  // The block named is the partial one at the end: 1300 bytes in blocks of 512 give block 2.
  if (size_ % size_t(bs_) != 0)
    return fault(long(size_ / size_t(bs_)), "file size is not a whole number of blocks");
  for (size_t p = CTL_SIZE; p < size_t(bs_); ++p)
    if (f_[p]) return fault(0, "non-zero byte after the control record");
  last_blk_ = les32(f_ + CTL_LAST_BLK);
  const long nblocks = long(size_ / size_t(bs_));
  // Blocks count from 0, so 2048 bytes in blocks of 512 need last_blk 3. This match is what lets
  // in_range prove that a block lies wholly inside the file.
  if (last_blk_ != nblocks - 1)
    return fault(0, "last_blk " + std::to_string(last_blk_) + " but the file holds " + std::to_string(nblocks) +
                        " blocks");
  return "";
}

// Walks the tree level by level from the root along the sibling chains:
// each level is exactly the nodes its parents reference, in order, each
// met once, with a sound layout.
std::string Checker::walk_levels(long root, std::vector<std::vector<long>>* levels) {
  std::vector<long> expect{root};  // the nodes the level above references, in order
  for (;;) {
    // The first node sets the kind for its whole level. Its number is known to be in range: run
    // checked the root, and the end of this loop checks the children.
    bool leaf = is_leaf(expect[0]);
    std::vector<long> level;
    long prev = 0;
    for (long n = expect[0]; n != 0; n = les32(blk(n) + BLK_RIGHT_SIB)) {
      if (!in_range(n)) return fault(prev, "right_sib out of range");
      if (state_[n] == kReleased) return fault(n, "released block in the tree");
      if (state_[n] == kInTree) return fault(n, "met twice in the tree");
      state_[n] = kInTree;
      // prev is 0 for the first node, so the leftmost block of a level must have left_sib 0.
      if (les32(blk(n) + BLK_LEFT_SIB) != prev) return fault(n, "left_sib does not match the chain");
      if (is_leaf(n) != leaf) return fault(n, "leaf and interior node on one level");
      if (!leaf && les32(blk(n) + BLK_LOW_PATH) == 0) return fault(n, "low_path 0 in the tree");
      // Must pass before key_cnt and the child numbers of this node are used below.
      if (std::string e = check_layout(n, leaf); !e.empty()) return e;
      level.push_back(n);
      prev = n;
    }
    // Catches nodes missing, extra or out of order: parents that reference 4, 7, 9 do not match a
    // chain of 4, 9.
    if (level != expect) return fault(expect[0], "level does not match the references of its parents");
    levels->push_back(level);
    if (leaf) return "";
    std::vector<long> next;
    for (long n : level) {
      next.push_back(les32(blk(n) + BLK_LOW_PATH));
      for (int i = 0; i < key_cnt(n); ++i) next.push_back(child(n, i));
      // Checks just the children this node added: with 2 keys it adds 3, so if next now holds 7
      // the loop covers indexes 4 to 6.
      for (size_t c = next.size() - size_t(key_cnt(n)) - 1; c < next.size(); ++c)
        if (!in_range(next[c])) return fault(n, "child block number " + std::to_string(next[c]) + " out of range");
    }
    expect = std::move(next);
  }
}

// first_leaf, last_leaf and depth as the walk found them.
std::string Checker::check_ends(const std::vector<std::vector<long>>& levels) const {
  const std::vector<long>& leaves = levels.back();
  if (les32(f_ + CTL_FIRST_LEAF) != leaves.front()) return fault(0, "first_leaf is not the leftmost leaf");
  if (les32(f_ + CTL_LAST_LEAF) != leaves.back()) return fault(0, "last_leaf is not the rightmost leaf");
  if (le16(f_ + CTL_DEPTH) != levels.size())
    return fault(0, "depth " + std::to_string(le16(f_ + CTL_DEPTH)) + " but the tree has " +
                        std::to_string(levels.size()) + " levels");
  return "";
}

// Every entry above the one before it, across leaves; counts the entries
// and the bytes the leaves use.
std::string Checker::check_entry_order(const std::vector<long>& leaves, long* entries, long* used) const {
  bool have_prev = false;
  Entry prev{};
  for (long n : leaves) {
    *used += long(BLK_HDR) + key_cnt(n) * long(LEAF_ENT) + (bs_ - le16(blk(n) + BLK_KEY_START));
    for (int i = 0; i < key_cnt(n); ++i, ++*entries) {
      Entry e = entry(n, i);
      // prev carries over from leaf to leaf, so a leaf's first entry is compared with the last one
      // of the leaf before it.
      if (have_prev) {
        if (compare(prev, e) >= 0) return fault(n, "entry " + std::to_string(i) + " out of order");
        // Comparing neighbours is enough, because the order check brings equal keys together.
        // ("A", 5) and ("A", 9) are in order but fail here.
        if (opt_.unique_keys && cmp_(prev.key, prev.len, e.key, e.len) == 0)
          return fault(n, "entry " + std::to_string(i) + " repeats a key");
      }
      prev = e;
      have_prev = true;
    }
  }
  return "";
}

// Separators: the first entry of the leftmost leaf below each child.
std::string Checker::check_separators(const std::vector<std::vector<long>>& levels) const {
  std::vector<Entry> first(size_t(last_blk_ + 1));
  // Entry 0 exists in each of these leaves, since the walk refuses an empty one.
  for (long n : levels.back()) first[n] = entry(n, 0);
  // Goes from the level above the leaves up to the root, so the children's slots in first are
  // filled before their parents read them. With 3 levels, l takes the values 1 and 0.
  for (size_t l = levels.size() - 1; l-- > 0;) {
    for (long n : levels[l]) {
      first[n] = first[les32(blk(n) + BLK_LOW_PATH)];
      for (int i = 0; i < key_cnt(n); ++i) {
        Entry sep = entry(n, i), low = first[child(n, i)];
        // Equal keys may share bytes that differ in letter case (sharing
        // follows the compare function), so the separator need only equal
        // the entry in key order, not byte for byte.
        if (sep.len != low.len || sep.item != low.item || cmp_(sep.key, sep.len, low.key, low.len) != 0)
          return fault(n, "separator " + std::to_string(i) + " is not the first entry below its child");
      }
    }
  }
  return "";
}

}  // namespace

std::string check_tree_bytes(const std::string& file, const TreeKeyCmp& cmp, TreeStats* stats,
                             const TreeCheckOptions& opt) {
  // The reset matters for the block count, which run adds to rather than sets.
  if (stats) *stats = TreeStats{};
  return Checker(file, cmp, opt).run(stats);
}

std::string check_tree_file(const std::string& path, const TreeKeyCmp& cmp, TreeStats* stats,
                            const TreeCheckOptions& opt) {
  if (stats) *stats = TreeStats{};
  std::string bytes;
  // Asks for one byte more than is accepted, so that a file over the limit can be told from one
  // exactly at it.
  if (!dos_read_file(path, &bytes, kTreeCheckFileLimit + 1)) return "cannot read " + path;
  if (bytes.size() > kTreeCheckFileLimit)
    return "larger than " + std::to_string(kTreeCheckFileLimit >> 20) + " MiB";
  return check_tree_bytes(bytes, cmp, stats, opt);
}

std::string check_open_tree(Tree* tree, TreeStats* stats, const TreeCheckOptions& opt) {
  // The check reads the file and not the pool's buffers, so changed blocks must be written first.
  // If that fails, stats is left as it was passed in.
  if (cbflush(tree) != 1) return "cbflush failed";
  Cb_Cmp cmp = tree->cmp;
  return check_tree_file(tree->ctl->path, [cmp](const uint8_t* a, int la, const uint8_t* b, int lb) {
    return cmp(a, la, b, lb);
  }, stats, opt);
}
