// Node overflow, byte for byte: the 64-byte-block run of keys AA to GG, and
// the leaf of AB and C built through cbinsert.
#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

class OverflowExample : public CbtTest {
 protected:
  void SetUp() override {
    CbtTest::SetUp();
    path = dir / "ex.ndx";
    t = cbcreate(path.c_str(), nullptr, 64);
    ASSERT_TRUE(t);
  }
  void add(const char* key, Item item) { ASSERT_EQ(cbinsert(t, key, 2, item, 0), 1) << key; }
  std::string file() {
    EXPECT_EQ(cbflush(t), 1);
    return read_file(path);
  }
  std::string path;
  Tree* t = nullptr;
};

TEST_F(OverflowExample, FullRootLeafSplitsAndGrowsARoot) {
  const char* keys[] = {"AA", "BB", "CC", "DD", "EE"};
  for (int i = 0; i < 5; ++i) add(keys[i], i + 1);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(file(), image_file(ctl, {image_leaf(0, 2, {{"AA", 1}, {"BB", 2}}),
                                     image_leaf(1, 0, {{"CC", 3}, {"DD", 4}, {"EE", 5}}),
                                     image_node(1, 0, 0, {{"CC", 3, 2}})}));
  add("FF", 6);
  EXPECT_EQ(file(), image_file(ctl, {image_leaf(0, 2, {{"AA", 1}, {"BB", 2}}),
                                     image_leaf(1, 0, {{"CC", 3}, {"DD", 4}, {"EE", 5}, {"FF", 6}}),
                                     image_node(1, 0, 0, {{"CC", 3, 2}})}));
}

TEST_F(OverflowExample, LeftOffloadMakesRoomAndTheParentEntryIsRemade) {
  const char* keys[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG"};
  for (int i = 0; i < 7; ++i) add(keys[i], i + 1);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(file(), image_file(ctl, {image_leaf(0, 2, {{"AA", 1}, {"BB", 2}, {"CC", 3}}),
                                     image_leaf(1, 0, {{"DD", 4}, {"EE", 5}, {"FF", 6}, {"GG", 7}}),
                                     image_node(1, 0, 0, {{"DD", 4, 2}})}));
  EXPECT_EQ(check_open_tree(t), "");
}

TEST_F(OverflowExample, LeafOfTwoKeysAsInTheFormat) {
  ASSERT_EQ(cbinsert(t, "AB", 2, 5, 0), 1);
  ASSERT_EQ(cbinsert(t, "C", 1, 9, 0), 1);
  ImageCtl ctl{64, 1, 1, 1, 1, 0, 1};
  EXPECT_EQ(file(), image_file(ctl, {image_leaf(0, 0, {{"AB", 5}, {"C", 9}})}));
}

// The new block is written through as it is taken; the leaf's entries reach
// the disk only when the pool writes it.
TEST_F(OverflowExample, OnlyNewBlocksAreWrittenThrough) {
  ASSERT_EQ(cbinsert(t, "AB", 2, 5, 0), 1);
  std::string disk = read_file(path);
  ASSERT_EQ(disk.size(), 128u);
  EXPECT_EQ(disk.substr(64), std::string(64, '\0'));
  EXPECT_EQ(disk.substr(0, 64), image_ctl(ImageCtl{64, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
