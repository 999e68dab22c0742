// Cursor walk and lookup over trees laid out as bytes.
#include <cstdio>

#include "tests/cbt/cbt_fixture.h"

namespace {

std::string key_of(int i) {
  char k[16];
  std::snprintf(k, sizeof k, "K%03d", i);
  return k;
}

// Keys K000, K002, ... K2(n-1) with item = index; small blocks make a deep tree.
std::vector<ImageEntry> even_keys(int n) {
  std::vector<ImageEntry> es;
  for (int i = 0; i < n; i++) es.push_back({key_of(2 * i), i});
  return es;
}

using WalkTest = CbtTest;

TEST_F(WalkTest, EmptyTree) {
  Tree* t = open_image(image_tree(512, {}, 4));
  ASSERT_NE(t, nullptr);
  char buf[8];
  EXPECT_EQ(cbkey(t, buf, sizeof buf), -2);
  cbconcode = 33;
  cberrcode = 44;
  Item item = 5;
  EXPECT_EQ(cbhead(t, &item), -3);
  EXPECT_EQ(cbnext(t, &item), -3);
  EXPECT_EQ(cbkey(t, buf, sizeof buf), -3);
  EXPECT_EQ(cbfind(t, "x", 1, &item), -3);
  EXPECT_EQ(item, 5);
  EXPECT_EQ(cbconcode, 33);  // not failures: no status set
  EXPECT_EQ(cberrcode, 44);
}

TEST_F(WalkTest, OneEntry) {
  Tree* t = open_image(image_tree(512, {{"only", 42}}, 4));
  ASSERT_NE(t, nullptr);
  Item item = 0;
  EXPECT_EQ(cbhead(t, &item), 1);
  EXPECT_EQ(item, 42);
  char buf[8];
  EXPECT_EQ(cbkey(t, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "only");
  item = 0;
  EXPECT_EQ(cbnext(t, &item), -3);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(cbkey(t, buf, sizeof buf), -3);
  EXPECT_EQ(cbnext(t, &item), -3);
  EXPECT_EQ(cbfcncode, CB_FCN_CBNEXT);
}

TEST_F(WalkTest, WalksEveryLeafInOrder) {
  const int n = 40;
  Tree* t = open_image(image_tree(64, even_keys(n), 3, 3));
  ASSERT_NE(t, nullptr);
  std::vector<std::string> want;
  for (int i = 0; i < n; i++) want.push_back(key_of(2 * i) + "/" + std::to_string(i));
  int last = 0;
  EXPECT_EQ(walk(t, &last), want);
  EXPECT_EQ(last, -3);
  // A handle never positioned starts at the first entry.
  Tree* t2 = cbopen((dir / "t.ndx").c_str(), nullptr);
  Item item = -1;
  EXPECT_EQ(cbnext(t2, &item), 1);
  EXPECT_EQ(item, 0);
}

TEST_F(WalkTest, KeyBufferSizes) {
  std::string k60(60, 'x'), k10 = "0123456789";
  Tree* t = open_image(image_tree(512, {{k10, 1}, {k60, 2}}, 4));
  ASSERT_NE(t, nullptr);
  Item item;
  ASSERT_EQ(cbhead(t, &item), 1);
  const struct {
    int size;
    std::string want;  // buffer contents after the call, of `size` + 1 bytes
  } first[] = {{50, k10 + '\0' + std::string(40, '#')},
               {11, k10 + '\0' + "#"},
               {10, k10 + "#"},
               {3, "012#"},
               {0, "#"}};
  for (const auto& c : first) {
    std::string buf(size_t(c.size) + 1, '#');
    EXPECT_EQ(cbkey(t, &buf[0], c.size), 1);
    EXPECT_EQ(buf, c.want) << c.size;
  }
  ASSERT_EQ(cbnext(t, &item), 1);
  std::string buf(51, '#');
  EXPECT_EQ(cbkey(t, &buf[0], 50), 1);
  EXPECT_EQ(buf, std::string(50, 'x') + "#");  // no terminator
}

TEST_F(WalkTest, FindPositionsOnFirstEntryNotBelow) {
  const int n = 40;
  Tree* t = open_image(image_tree(64, even_keys(n), 3, 3));
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 2 * n + 1; i++) {
    SCOPED_TRACE(key_of(i));
    std::string k = key_of(i);
    Item item = -7;
    int r = cbfind(t, k.data(), int(k.size()), &item);
    if (i == 2 * n - 1 || i == 2 * n) {
      EXPECT_EQ(r, -3);
      EXPECT_EQ(item, -7);
      continue;
    }
    EXPECT_EQ(r, i % 2 == 0 ? 2 : 3);
    EXPECT_EQ(item, (i + 1) / 2);  // the entry itself or the next greater one
    char buf[8];
    ASSERT_EQ(cbkey(t, buf, sizeof buf), 1);
    EXPECT_EQ(buf, key_of(2 * ((i + 1) / 2)));
  }
  // Across a leaf end: K005 lies after K004, the last entry of leaf 1, so
  // the cursor goes to entry 0 of leaf 2 and the walk goes on from there.
  Item item;
  EXPECT_EQ(cbfind(t, "K005", 4, &item), 3);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(t->cur_idx, 0);
  EXPECT_EQ(cbnext(t, &item), 1);
  EXPECT_EQ(item, 4);
}

TEST_F(WalkTest, FindUsesTheTreesCompare) {
  Tree* t = open_image(image_tree(512, {{"00041", 41}, {"00042", 42}, {"Fish", 7}}, 4));
  ASSERT_NE(t, nullptr);
  Item item;
  EXPECT_EQ(cbfind(t, "00042", 5, &item), 2);
  EXPECT_EQ(item, 42);
  EXPECT_EQ(cbfind(t, "fISH", 4, &item), 2);
  EXPECT_EQ(item, 7);
  EXPECT_EQ(cbfind(t, "", 0, &item), 3);
  EXPECT_EQ(item, 41);
  EXPECT_EQ(cbfcncode, CB_FCN_CBFIND);
}

TEST_F(WalkTest, FindSkipsNegativeItemsOfTheKey) {
  Tree* t = open_image(
      image_tree(64, {{"A", 1}, {"B", -5}, {"B", -1}, {"B", 0}, {"B", 3}, {"B", 8}, {"C", 0}}, 2, 2));
  ASSERT_NE(t, nullptr);
  Item item;
  EXPECT_EQ(cbfind(t, "b", 1, &item), 2);
  EXPECT_EQ(item, 0);
  std::vector<Item> rest;
  while (cbnext(t, &item) == 1) rest.push_back(item);
  EXPECT_EQ(rest, (std::vector<Item>{3, 8, 0}));
}

TEST_F(WalkTest, SharedBytesReadBackInTheNeighboursCase) {
  // Two entries equal under the fold share the bytes of the first one.
  // blksize, root, last_blk, first_leaf, last_leaf, empty_list, depth
  ImageCtl c{64, 1, 1, 1, 1, 0, 1};
  Tree* t = open_image(image_file(c, {image_leaf(0, 0, {{"abc", 1}, {"abc", 2}})}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(walk(t), (std::vector<std::string>{"abc/1", "abc/2"}));
  Item item;
  EXPECT_EQ(cbfind(t, "ABC", 3, &item), 2);
  EXPECT_EQ(item, 1);
}

}  // namespace
