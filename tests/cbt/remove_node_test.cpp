// Node-level removal on its own: release of an emptied leaf, a join below the
// threshold, and removal of the root level.
#include "tests/cbt/cbt_fixture.h"

namespace {

class RemoveNode : public CbtTest {
 protected:
  void SetUp() override {
    CbtTest::SetUp();
    t = cbcreate((dir / "r.ndx").c_str(), nullptr, 64);
    ASSERT_TRUE(t);
    // Leaves 1: AA BB and 2: CC DD EE under root 3.
    const char* keys[] = {"AA", "BB", "CC", "DD", "EE"};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(cbinsert(t, keys[i], 2, i + 1, 0), 1);
    ASSERT_EQ(t->ctl->root, 3);
  }
  // Removes key/item from the leaf below the root that holds it.
  int del(const char* key, Item item) {
    Key_Info ki;
    ki.key = reinterpret_cast<const uint8_t*>(key);
    ki.len = int16_t(std::strlen(key));
    ki.item = item;
    int16_t idx = 0;
    Blk_Nbr leaf = B_loc_subtree(t, &ki, t->ctl->root, &idx);
    return B_del_node(t, &ki, leaf, t->ctl->root, idx);
  }
  Tree* t = nullptr;
};

TEST_F(RemoveNode, EmptiedLeafIsReleased) {
  Item item;
  ASSERT_EQ(cbfind(t, "DD", 2, &item), 2);
  EXPECT_EQ(del("CC", 3), 1);
  char key[8];
  ASSERT_EQ(cbkey(t, key, sizeof key), 1);
  EXPECT_STREQ(key, "DD");
  EXPECT_EQ(del("DD", 4), 1);  // combined with leaf 1 too big to join
  EXPECT_EQ(del("EE", 5), 3);
  EXPECT_EQ(t->cur_state, CUR_END);
  EXPECT_EQ(t->ctl->empty_list, 2);
  EXPECT_EQ(t->ctl->last_leaf, 1);
  EXPECT_EQ(del("AB", 1), -1);
  EXPECT_EQ(cberrcode, CB_ERR_NOT_FOUND);
  uint8_t* b = get_blk(t->ctl->pool_file, 2);
  EXPECT_EQ(blk_low_path(b), 0);
  EXPECT_EQ(blk_left(b), 0);
  EXPECT_EQ(blk_key_cnt(b), 0);
  EXPECT_EQ(blk_key_start(b), 64);
  rlse_blk(t->ctl->pool_file, b);
  b = get_blk(t->ctl->pool_file, 1);
  EXPECT_EQ(blk_right(b), 0);
  rlse_blk(t->ctl->pool_file, b);
  // The released block is the next one handed out.
  Blk_Nbr n = 0;
  b = B_get_empty_block(t, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t->ctl->empty_list, 0);
  rlse_blk(t->ctl->pool_file, b);
}

TEST_F(RemoveNode, SmallNeighboursJoinIntoTheLeftOne) {
  // One-byte keys: A..F fill two leaves; with one entry left in each the two
  // take 9 + 9 + 16 bytes, below the threshold of 36.
  cbclose(t);
  t = cbcreate((dir / "j.ndx").c_str(), nullptr, 64);
  const char* keys[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) ASSERT_EQ(cbinsert(t, keys[i], 1, i + 1, 0), 1);
  ASSERT_EQ(t->ctl->depth, 2);
  Blk_Nbr right = t->ctl->last_leaf;
  int joined = 0;
  for (int i = 1; i < 5; ++i) {
    int r = del(keys[i], i + 1);
    ASSERT_NE(r, -1);
    joined += r == 3;
  }
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(t->ctl->empty_list, right);
  EXPECT_EQ(t->ctl->last_leaf, t->ctl->first_leaf);
  std::vector<std::string> want = {"A/1", "F/6"};
  EXPECT_EQ(walk(t), want);
  // Removing the root level leaves the joined leaf on top.
  Blk_Nbr old_root = t->ctl->root;
  EXPECT_EQ(B_rmv_root(t), 1);
  EXPECT_EQ(t->ctl->root, t->ctl->first_leaf);
  EXPECT_EQ(t->ctl->depth, 1);
  EXPECT_EQ(t->ctl->empty_list, old_root);
  EXPECT_EQ(walk(t), want);
}

TEST_F(RemoveNode, RemovingAReleasedRootEmptiesTheTree) {
  uint8_t* b = get_blk(t->ctl->pool_file, 3);
  B_release_node(t, 3, b);
  put_blk(t->ctl->pool_file, b, FLUSH_LATER);
  EXPECT_EQ(B_rmv_root(t), 1);
  EXPECT_EQ(t->ctl->root, 0);
  Item item;
  EXPECT_EQ(cbhead(t, &item), -3);
}

TEST_F(RemoveNode, RemovingTheLowPathOfAnInteriorNode) {
  uint8_t* b = get_blk(t->ctl->pool_file, 3);
  B_rmvkey_here(t, b, -1);  // entry 0's child becomes the low_path
  EXPECT_EQ(blk_low_path(b), 2);
  EXPECT_EQ(blk_key_cnt(b), 0);
  EXPECT_EQ(blk_key_start(b), 64);
  B_rmvkey_here(t, b, -1);
  EXPECT_EQ(blk_key_cnt(b), -1);
  B_rmvkey_here(t, b, 5);  // outside the directory: nothing happens
  EXPECT_EQ(blk_key_cnt(b), -1);
  rlse_blk(t->ctl->pool_file, b);
}

}  // namespace
