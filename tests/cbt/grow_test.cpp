// A pool that grows (cbgrowbufs) holds the blocks of an index being built,
// new ones included, until the close, and writes the same file byte for
// byte as the fixed pool that writes new blocks at once; blocks it must give
// up past its limit go out and come back unchanged. A block changed in its
// buffer is checked again on its next use.
#include <algorithm>
#include <random>

#include "tests/cbt/cbt_fixture.h"

namespace {

std::vector<std::string> names(int n, bool sorted) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back("Name" + std::to_string(i * 7919 % 100003) + ", First");
  if (sorted) {
    std::sort(v.begin(), v.end());
  } else {
    std::shuffle(v.begin(), v.end(), std::mt19937(5));
  }
  v.push_back(v[size_t(n / 2)]);  // refused as an equal key
  return v;
}

// Builds the index of `keys` in a fresh library: `grow` 0 keeps the 8
// buffers, otherwise the pool may grow to that many. Returns the file's
// bytes after the close; *before_close gets them just before it.
std::string build(const std::string& path, const std::vector<std::string>& keys, int32_t grow,
                  std::string* before_close) {
  EXPECT_EQ(cbinit(8, 0), 1);
  if (grow) {
    EXPECT_EQ(cbgrowbufs(grow), 1);
  }
  Tree* t = cbcreate(path.c_str(), nullptr, 512);
  EXPECT_NE(t, nullptr);
  for (size_t i = 0; i < keys.size(); i++) {
    int r = cbinsert(t, keys[i].data(), int(keys[i].size()), Item(i * 1024), 0);
    EXPECT_EQ(r, i + 1 == keys.size() ? -1 : 1) << keys[i];
  }
  *before_close = read_file(path);
  EXPECT_EQ(cbclose(t), 1);
  EXPECT_EQ(cbexit(), 1);
  return read_file(path);
}

class GrowTest : public testing::Test {
 protected:
  TempDir dir;
};

TEST_F(GrowTest, SameFileWhateverThePoolHolds) {
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "random");
    const std::vector<std::string> keys = names(3000, sorted);
    std::string fixed_early, held_early, capped_early;  // the last is not looked at
    const std::string fixed = build(dir / "fixed.ndx", keys, 0, &fixed_early);
    const std::string held = build(dir / "held.ndx", keys, 100000, &held_early);
    const std::string capped = build(dir / "capped.ndx", keys, 12, &capped_early);
    ASSERT_GT(fixed.size(), 50u * 512);
    EXPECT_EQ(held, fixed);
    EXPECT_EQ(capped, fixed);
    // The fixed pool wrote every new block as it was taken; the growing
    // pool held them all until the close.
    EXPECT_EQ(fixed_early.size(), fixed.size());
    EXPECT_EQ(held_early.size(), 512u);
  }
}

// A pool whose last growth reaches its limit has buffers it never used:
// until it has used them it gives up no block, so it still holds new
// blocks until the close.
TEST_F(GrowTest, BuffersNeverUsedKeepTheBlocksHeld) {
  const std::vector<std::string> keys = names(1000, false);
  std::string fixed_early, held_early;
  const std::string fixed = build(dir / "fixed.ndx", keys, 0, &fixed_early);
  // 8, 24 and 48 buffers, then a growth to the limit, a few past the blocks.
  const int32_t blocks = int32_t(fixed.size() / 512);
  ASSERT_GT(blocks, 48);
  ASSERT_LT(blocks + 4, 96);
  const std::string held = build(dir / "held.ndx", keys, blocks + 4, &held_early);
  EXPECT_EQ(held, fixed);
  EXPECT_EQ(held_early.size(), 512u);
}

// Keys in order go down the path the last one took, while the pool grows;
// the file is the one that descending for every key writes, also where the
// small blocks split and offload on every level under the last leaf.
TEST_F(GrowTest, KeysInOrderBuildWhatDescendingBuilds) {
  std::mt19937 rng(11);
  std::vector<std::string> keys;
  for (int i = 0; i < 4000; i++) {
    std::string k(1 + rng() % 30, 'A');
    for (char& c : k) c = char('A' + rng() % 5);
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  for (int16_t blksize : {64, 100, 200}) {
    SCOPED_TRACE(blksize);
    std::string files[2];
    for (int grow : {0, 1}) {
      ASSERT_EQ(cbinit(8, 0), 1);
      if (grow) {
        ASSERT_EQ(cbgrowbufs(100000), 1);
      }
      const std::string path = dir / (grow ? "held.ndx" : "fixed.ndx");
      Tree* t = cbcreate(path.c_str(), nullptr, blksize);
      ASSERT_NE(t, nullptr);
      for (size_t i = 0; i < keys.size(); i++)  // equal keys allowed: their items rise
        ASSERT_EQ(cbinsert(t, keys[i].data(), int(keys[i].size()), Item(i), 1), 1) << i;
      ASSERT_EQ(cbclose(t), 1);
      ASSERT_EQ(cbexit(), 1);
      files[grow] = read_file(path);
    }
    EXPECT_EQ(files[1], files[0]);
  }
}

TEST_F(GrowTest, GrowingNeedsAStartedLibrary) {
  EXPECT_EQ(cbgrowbufs(100), -1);
  EXPECT_EQ(cberrcode, CB_ERR_NO_POOL);
}

// A leaf found sound, then changed in its buffer: a header that no longer
// fits the block is caught on the next fetch, whether the change was given
// back as one or not; a directory entry that leaves the block is caught
// when the block next comes from the file.
TEST_F(GrowTest, ChangedBlockIsCheckedAgain) {
  const struct {
    const char* name;
    void (*change)(uint8_t*);
    bool as_changed;
    bool reread;  // closed and opened again before the fetch
  } cases[] = {
      {"entry past the block, read back", [](uint8_t* b) { set_ent_key_off(b, 0, 600); }, true, true},
      {"key start past the block, put back", [](uint8_t* b) { set_blk_key_start(b, 700); }, true, false},
      {"key start past the block, given back unchanged", [](uint8_t* b) { set_blk_key_start(b, 700); },
       false, false},
      {"key count beyond the directory, given back unchanged", [](uint8_t* b) { set_blk_key_cnt(b, 90); },
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cbinit(8, 0), 1);
    const std::string path = dir / "t.ndx";
    Tree* t = cbcreate(path.c_str(), nullptr, 512);
    ASSERT_NE(t, nullptr);
    for (const char* k : {"Able", "Baker", "Charlie"}) ASSERT_EQ(cbinsert(t, k, int(std::strlen(k)), 1, 0), 1);
    Pool_File* pf = t->ctl->pool_file;
    uint8_t* b = B_get_node(t, t->ctl->root, CB_CON_INS_NODE);
    ASSERT_NE(b, nullptr);
    c.change(b);
    ASSERT_EQ(c.as_changed ? put_blk(pf, b, FLUSH_LATER) : rlse_blk(pf, b), 1);
    if (c.reread) {
      ASSERT_EQ(cbclose(t), 1);
      t = cbopen(path.c_str(), nullptr);
      ASSERT_NE(t, nullptr);
    }
    EXPECT_EQ(B_get_node(t, t->ctl->root, CB_CON_INS_NODE), nullptr);
    EXPECT_EQ(cberrcode, CB_ERR_CORRUPT);
    cbexit();
  }
}

// While the pool grows, a descent reads interior nodes where they lie; a
// root changed in its buffer, or broken on the disk, is still caught by the
// next insertion that passes through it (a key before every entry: one past
// them all may take the kept rightmost path, which reads no interior node).
TEST_F(GrowTest, DescentChecksTheInteriorNodesItReadsInPlace) {
  const struct {
    const char* name;
    void (*change)(uint8_t*);
    bool reread;  // closed and opened again before the insertion
  } cases[] = {
      {"entry past the block, read back", [](uint8_t* b) { set_ent_key_off(b, 0, 600); }, true},
      {"key start past the block, in the buffer", [](uint8_t* b) { set_blk_key_start(b, 700); }, false},
      {"key count beyond the directory, in the buffer", [](uint8_t* b) { set_blk_key_cnt(b, 90); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cbinit(8, 0), 1);
    ASSERT_EQ(cbgrowbufs(1000), 1);
    const std::string path = dir / "d.ndx";
    Tree* t = cbcreate(path.c_str(), nullptr, 512);
    ASSERT_NE(t, nullptr);
    for (const std::string& k : names(300, false)) cbinsert(t, k.data(), int(k.size()), 7, 0);
    ASSERT_GE(t->ctl->depth, 2);
    uint8_t* b = B_get_node(t, t->ctl->root, CB_CON_INS_NODE);
    ASSERT_NE(b, nullptr);
    c.change(b);
    ASSERT_EQ(put_blk(t->ctl->pool_file, b, FLUSH_LATER), 1);
    if (c.reread) {
      ASSERT_EQ(cbclose(t), 1);
      t = cbopen(path.c_str(), nullptr);
      ASSERT_NE(t, nullptr);
    }
    EXPECT_EQ(cbinsert(t, "Able", 4, 9, 0), -1);
    EXPECT_EQ(cberrcode, CB_ERR_CORRUPT);
    cbexit();
  }
}

}  // namespace
