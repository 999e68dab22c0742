// Shifts into siblings and splits, byte for byte, in 64-byte blocks (48
// usable bytes; a leaf entry with a two-byte key costs 10, an interior one 14):
// right offloads, the split that keeps the new entry in the old node, shared
// key bytes in the split arithmetic, an interior split that adds a level, and
// blocks taken from the released chain before the end of the file.
#include <cstring>

#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

class ShiftSplit : public CbtTest {
 protected:
  void create() {
    path = dir / "s.ndx";
    t = cbcreate(path.c_str(), nullptr, 64);
    ASSERT_TRUE(t);
  }
  void open(const std::string& image) {
    path = put("s.ndx", image);
    t = cbopen(path.c_str(), nullptr);
    ASSERT_TRUE(t);
  }
  void add(const std::string& key, Item item, int dup_ok = 0) {
    ASSERT_EQ(cbinsert(t, key.data(), int(key.size()), item, dup_ok), 1) << key << "/" << item;
  }
  // Leaves 1: AA AB AC BB and 2: CC DD EE under root 3 (entry CC).
  void two_leaves() {
    create();
    const char* keys[] = {"AA", "BB", "CC", "DD", "EE", "AB", "AC"};
    for (int i = 0; i < 7; ++i) add(keys[i], i + 1);
  }
  std::string file() {
    EXPECT_EQ(cbflush(t), 1);
    return read_file(path);
  }
  std::string path;
  Tree* t = nullptr;
};

// A new entry whose place is after the last entry of a full leaf goes to the
// front of the right sibling; nothing else moves, and the sibling's parent
// entry is made again from its new first key.
TEST_F(ShiftSplit, LastEntryGoesToTheFrontOfTheRightSibling) {
  two_leaves();
  add("BC", 8);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(hex_blocks(file()),
            hex_blocks(image_file(ctl, {image_leaf(0, 2, {{"AA", 1}, {"AB", 6}, {"AC", 7}, {"BB", 2}}),
                                 image_leaf(1, 0, {{"BC", 8}, {"CC", 3}, {"DD", 4}, {"EE", 5}}),
                                 image_node(1, 0, 0, {{"BC", 8, 2}})})));
}

// The last entry moves to the sibling and the new one then fits where it
// belongs, in the target.
TEST_F(ShiftSplit, RightOffloadMovesTheFewestEntries) {
  two_leaves();
  add("AD", 8);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(hex_blocks(file()),
            hex_blocks(image_file(ctl, {image_leaf(0, 2, {{"AA", 1}, {"AB", 6}, {"AC", 7}, {"AD", 8}}),
                                 image_leaf(1, 0, {{"BB", 2}, {"CC", 3}, {"DD", 4}, {"EE", 5}}),
                                 image_node(1, 0, 0, {{"BB", 2, 2}})})));
}

// The sibling is full after BB moved and the 11-byte key (cost 19) still
// does not fit: the leaf splits. AC alone crosses (R 19 -> 29 against L 30 ->
// 20); the new leaf is block 4 between 1 and 2, and the root gets entries for
// both the new leaf and the sibling.
TEST_F(ShiftSplit, RightOffloadThatFillsTheSiblingEndsInASplit) {
  two_leaves();
  add("ADxxxxxxxxx", 8);
  ImageCtl ctl{64, 3, 4, 1, 2, 0, 2};
  EXPECT_EQ(hex_blocks(file()),
            hex_blocks(image_file(ctl, {image_leaf(0, 4, {{"AA", 1}, {"AB", 6}}),
                                 image_leaf(4, 0, {{"BB", 2}, {"CC", 3}, {"DD", 4}, {"EE", 5}}),
                                 image_node(1, 0, 0, {{"AC", 7, 4}, {"BB", 2, 2}}),
                                 image_leaf(1, 2, {{"AC", 7}, {"ADxxxxxxxxx", 8}})})));
  EXPECT_EQ(check_open_tree(t), "");
}

// AB sorts near the front of the full root leaf A B C D...: the split keeps
// it in the old leaf (L 19 against R 37), and the split point moves right
// past B (L 28, R 28), by bytes, not by entry count.
TEST_F(ShiftSplit, SplitKeepsTheNewEntryInTheOldLeaf) {
  create();
  add("A", 1);
  add("B", 2);
  add("C", 3);
  add("DDDDDDDDDDD", 4);
  add("AB", 5);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(hex_blocks(file()), hex_blocks(image_file(ctl, {image_leaf(0, 2, {{"A", 1}, {"AB", 5}, {"B", 2}}),
                                              image_leaf(1, 0, {{"C", 3}, {"DDDDDDDDDDD", 4}}),
                                              image_node(1, 0, 0, {{"C", 3, 2}})})));
}

// Equal keys share one copy, and the split arithmetic counts it once: each
// step left costs 8, so two entries cross (counted with their bytes, 18 a
// step, only one would), and both halves keep one copy of their own.
TEST_F(ShiftSplit, SharedKeyBytesCountOnceInTheSplit) {
  create();
  const std::string k = "KKKKKKKKKK";
  for (Item i = 1; i <= 5; ++i) add(k, i, 1);
  ImageCtl ctl{64, 3, 3, 1, 2, 0, 2};
  EXPECT_EQ(hex_blocks(file()), hex_blocks(image_file(ctl, {image_leaf(0, 2, {{k, 1}, {k, 2}}),
                                              image_leaf(1, 0, {{k, 3}, {k, 4}, {k, 5}}),
                                              image_node(1, 0, 0, {{k, 3, 2}})})));
}

// A full root over four full leaves. DE splits the last leaf (its left
// sibling is full too); the root has no room for the new leaf's entry DC and
// splits as well: CA's child becomes the new node's low_path and CA's key
// goes, DA and then DC follow in the new node, and a third level is added
// whose one entry is the first key below the new node.
TEST_F(ShiftSplit, InteriorSplitAddsALevel) {
  const char* names[4][4] = {{"AA", "AB", "AC", "AD"},
                             {"BA", "BB", "BC", "BD"},
                             {"CA", "CB", "CC", "CD"},
                             {"DA", "DB", "DC", "DD"}};
  std::vector<ImageBlock> blocks;
  for (int l = 0; l < 4; ++l) {
    std::vector<ImageEntry> es;
    for (int i = 0; i < 4; ++i) es.push_back({names[l][i], l * 4 + i + 1});
    blocks.push_back(image_leaf(l == 0 ? 0 : l, l == 3 ? 0 : l + 2, es));
  }
  blocks.push_back(image_node(1, 0, 0, {{"BA", 5, 2}, {"CA", 9, 3}, {"DA", 13, 4}}));
  open(image_file(ImageCtl{64, 5, 5, 1, 4, 0, 2}, blocks));
  add("DE", 17);

  std::vector<ImageBlock> want(blocks.begin(), blocks.begin() + 3);
  want.push_back(image_leaf(3, 6, {{"DA", 13}, {"DB", 14}}));
  want.push_back(image_node(1, 0, 7, {{"BA", 5, 2}}));
  want.push_back(image_leaf(4, 0, {{"DC", 15}, {"DD", 16}, {"DE", 17}}));
  want.push_back(image_node(3, 5, 0, {{"DA", 13, 4}, {"DC", 15, 6}}));
  want.push_back(image_node(5, 0, 0, {{"CA", 9, 7}}));
  EXPECT_EQ(hex_blocks(file()), hex_blocks(image_file(ImageCtl{64, 8, 8, 1, 6, 0, 3}, want)));
  EXPECT_EQ(check_open_tree(t), "");
}

// A released block is taken before the file grows: the split's new leaf is
// block 2 from the chain, keeping its old bytes between directory and keys,
// and the new root is block 3 at the end of the file.
TEST_F(ShiftSplit, ReleasedBlockIsTakenFirstAndKeepsItsOldBytes) {
  std::string released(64, '\xEE');
  image_put32(&released, 0, 0);  // low_path 0: released
  image_put32(&released, 4, 0);  // end of the chain
  std::string image = image_ctl(ImageCtl{64, 1, 2, 1, 1, 2, 1}) +
                      image_block(64, image_leaf(0, 0, {{"AA", 1}, {"AB", 2}, {"AC", 3}, {"AD", 4}})) +
                      released;
  open(image);
  add("AE", 5);

  std::string reused = image_block(64, image_leaf(1, 0, {{"AC", 3}, {"AD", 4}, {"AE", 5}}));
  std::memset(&reused[40], 0xEE, 58 - 40);  // past the three slots, below the keys
  std::string want = image_ctl(ImageCtl{64, 3, 3, 1, 2, 0, 2}) +
                     image_block(64, image_leaf(0, 2, {{"AA", 1}, {"AB", 2}})) + reused +
                     image_block(64, image_node(1, 0, 0, {{"AC", 3, 2}}));
  EXPECT_EQ(hex_blocks(file()), hex_blocks(want));
}

// Entries moved into an empty interior node (a new right sibling, here a
// reused released block) take slots 0 .. k - 2 and the key bytes below the
// block end; the first moved entry's child becomes the low_path. Nothing else
// of the block changes: slot k - 1 keeps its old bytes.
TEST_F(ShiftSplit, MoveIntoAnEmptyInteriorNodeLeavesTheRestOfTheBlock) {
  std::string stale(64, '\xEE');
  image_put32(&stale, 0, 7);                // placeholder low_path
  image_put32(&stale, 4, 1);                // left: the node the entries come from
  image_put32(&stale, 8, 0);
  image_put16(&stale, 12, uint16_t(-1));    // no low_path yet
  image_put16(&stale, 14, 64);
  open(image_ctl(ImageCtl{64, 1, 2, 0, 0, 0, 2}) +
       image_block(64, image_node(7, 0, 2, {{"BA", 5, 3}, {"CA", 9, 4}, {"DA", 13, 5}})) + stale);
  ASSERT_EQ(B_move_right(t, 1, 2), 1);

  std::string b = stale;
  image_put32(&b, 0, 4);  // CA's child; CA's key goes
  image_put16(&b, 12, 1);
  image_put16(&b, 14, 62);
  image_put16(&b, 16, 62);
  image_put16(&b, 18, 2);
  image_put32(&b, 20, 13);
  image_put32(&b, 24, 5);
  b.replace(62, 2, "DA");
  std::string want = image_ctl(ImageCtl{64, 1, 2, 0, 0, 0, 2}) +
                     image_block(64, image_node(7, 0, 2, {{"BA", 5, 3}})) + b;
  EXPECT_EQ(hex_blocks(file()), hex_blocks(want));
}

}  // namespace
