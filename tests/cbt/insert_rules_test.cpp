// Insertion rules: duplicates, key lengths, empty keys and their bytes.
#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

class InsertRules : public CbtTest {
 protected:
  Tree* make(int16_t blksize) {
    Tree* t = cbcreate((dir / "i.ndx").c_str(), nullptr, blksize);
    EXPECT_TRUE(t);
    return t;
  }
  // The root leaf's bytes as the pool holds them.
  std::string root_leaf(Tree* t) { return pool_block(t, t->ctl->root); }
};

TEST_F(InsertRules, DuplicatesFollowDupOkAndTheItem) {
  Tree* t = make(512);
  ASSERT_EQ(cbinsert(t, "Smith, John", 11, 0, 0), 1);
  cberrcode = cbconcode = 0;
  EXPECT_EQ(cbinsert(t, "SMITH, JOHN", 11, 1024, 0), -1);
  EXPECT_EQ(cberrcode, CB_ERR_DUP_KEY);
  EXPECT_EQ(cbconcode, CB_CON_INS_NODE);
  EXPECT_EQ(cbfcncode, CB_FCN_CBINSERT);
  EXPECT_EQ(cbinsert(t, "smith, john", 11, 0, 1), -1);
  EXPECT_EQ(cberrcode, CB_ERR_DUP_PAIR);
  // Allowed: stored in item order, sharing one copy of the key bytes.
  ASSERT_EQ(cbinsert(t, "SMITH, JOHN", 11, -7, 1), 1);
  std::string b = root_leaf(t);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data());
  EXPECT_EQ(ent_item(p, 0), -7);
  EXPECT_EQ(ent_item(p, 1), 0);
  EXPECT_EQ(ent_key_off(p, 0), ent_key_off(p, 1));
  EXPECT_EQ(blk_key_start(p), 512 - 11);
  char key[40];
  Item item;
  ASSERT_EQ(cbhead(t, &item), 1);
  ASSERT_EQ(cbkey(t, key, sizeof key), 1);
  EXPECT_STREQ(key, "Smith, John");  // the bytes of the neighbour it shares
}

// A refused duplicate is found across a leaf boundary too: the equal key may
// be entry 0 of the next leaf when the new item sorts below its item.
TEST_F(InsertRules, DuplicateInTheNextLeafIsRefused) {
  Tree* t = make(64);
  const char* keys[] = {"AA", "BB", "CC", "DD", "EE"};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(cbinsert(t, keys[i], 2, 10 + i, 0), 1);
  ASSERT_NE(t->ctl->first_leaf, t->ctl->last_leaf);  // CC opens the second leaf
  EXPECT_EQ(cbinsert(t, "cc", 2, 1, 0), -1);
  EXPECT_EQ(cberrcode, CB_ERR_DUP_KEY);
  EXPECT_EQ(cbinsert(t, "bb", 2, 99, 0), -1);
  EXPECT_EQ(cberrcode, CB_ERR_DUP_KEY);
  TreeCheckOptions opt;
  opt.unique_keys = true;
  EXPECT_EQ(check_open_tree(t, nullptr, opt), "");
}

TEST_F(InsertRules, KeyLengthLimits) {
  Tree* t = make(512);
  std::string k(484, 'k');
  ASSERT_EQ(cbinsert(t, k.data(), 484, 1, 0), 1);
  cberrcode = cbconcode = 0;
  std::string k2(485, 'j');
  EXPECT_EQ(cbinsert(t, k2.data(), 485, 2, 0), -1);
  EXPECT_EQ(cberrcode, 0);
  EXPECT_EQ(cbconcode, 0);
  EXPECT_EQ(cbinsert(t, k2.data(), -1, 2, 0), -1);
  // A tree of smaller blocks refuses what fits the pool but not its blocks.
  Tree* s = cbcreate((dir / "s.ndx").c_str(), nullptr, 64);
  EXPECT_EQ(cbinsert(s, k.data(), 37, 1, 0), -1);
  EXPECT_EQ(cbinsert(s, k.data(), 36, 1, 0), 1);
  EXPECT_EQ(cbinsert(nullptr, "a", 1, 1, 0), -1);
  EXPECT_EQ(cberrcode, CB_ERR_BAD_TREE);
}

// An empty key owns no bytes: it stands at its right neighbour's key_off
// without sharing, so removing that neighbour frees the neighbour's bytes.
TEST_F(InsertRules, EmptyKeySharesNothing) {
  Tree* t = make(64);
  ASSERT_EQ(cbinsert(t, "AB", 2, 2, 1), 1);
  ASSERT_EQ(cbinsert(t, "", 0, 1, 1), 1);
  ASSERT_EQ(cbinsert(t, "", 0, 0, 1), 1);
  std::string want = image_block(64, image_leaf(0, 0, {{"", 0}, {"", 1}, {"AB", 2}}));
  EXPECT_EQ(root_leaf(t), want);
  uint8_t* node = get_blk(t->ctl->pool_file, t->ctl->root);
  EXPECT_EQ(ent_key_off(node, 0), 62);
  EXPECT_EQ(ent_key_off(node, 1), 62);
  B_del_key(t, t->ctl->root, node, 2);
  EXPECT_EQ(blk_key_start(node), 64);
  EXPECT_EQ(ent_key_off(node, 0), 64);
  EXPECT_EQ(ent_key_off(node, 1), 64);
  EXPECT_EQ(node[62], 0);
  EXPECT_EQ(node[63], 0);
  put_blk(t->ctl->pool_file, node, FLUSH_LATER);
  EXPECT_EQ(check_open_tree(t), "");
}

// Equal keys in other letter case share bytes in the parents too: the
// separator above "AA" (item 1) holds the bytes of its neighbour "aa" (item
// 9). The tree is sound; the separator equals its child's first entry in key
// order, not byte for byte.
TEST_F(InsertRules, SeparatorsShareBytesOfAKeyInOtherCase) {
  const int fold = cbkeyfold(CB_FOLD_UPPER);
  Tree* t = make(64);
  const std::pair<std::string, Item> entries[] = {
      {std::string(31, ' '), 89}, {"", 4}, {"aa", 9}, {"", 0}, {"AA", 1}, {" !", 97}};
  for (const auto& [key, item] : entries) ASSERT_EQ(cbinsert(t, key.data(), int(key.size()), item, 1), 1);
  EXPECT_EQ(t->ctl->depth, 3);
  EXPECT_EQ(check_open_tree(t), "");
  cbkeyfold(fold);
}

// A cursor stays on its entry when keys go in before it, for every handle on
// the file.
TEST_F(InsertRules, CursorsOfAllHandlesFollowTheirEntries) {
  Tree* t = make(512);
  std::string p = dir / "i.ndx";
  Tree* other = cbopen(p.c_str(), nullptr);
  ASSERT_EQ(cbinsert(t, "M", 1, 1, 0), 1);
  Item item;
  ASSERT_EQ(cbfind(other, "M", 1, &item), 2);
  ASSERT_EQ(cbhead(t, &item), 1);
  ASSERT_EQ(cbinsert(t, "A", 1, 2, 0), 1);
  char key[8];
  ASSERT_EQ(cbkey(other, key, sizeof key), 1);
  EXPECT_STREQ(key, "M");
  ASSERT_EQ(cbkey(t, key, sizeof key), 1);
  EXPECT_STREQ(key, "M");
  EXPECT_EQ(t->cur_idx, 1);
}

}  // namespace
