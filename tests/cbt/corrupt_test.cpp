// Broken index files: every call fails with a library error or the walk
// ends; nothing reads outside a block or loops.
#include <cstdio>
#include <functional>

#include "tests/cbt/cbt_fixture.h"

namespace {

// Damages small tree images and checks that the index library reports each fault through its
// return value, error code and context, and that walks and descents end. Most tests take the image
// from sound_tree, overwrite one field, open the result and make the calls. The table test sends
// every damaged image down two routes, along the leaf chain with walk and from the root with
// cbfind, because many faults lie on only one of them. Changes to the control record are followed
// by image_fix_parity, changes to blocks are not.
constexpr int kBs = 64;

// The zero padding makes text order agree with number order: K002 sorts before K010, while K2
// would sort after K10. This holds for numbers from 0 to 999.
std::string key_of(int i) {
  char k[16];
  std::snprintf(k, sizeof k, "K%03d", i);
  return k;
}

// Leaves 1-4 of three keys each (K000..K022, items 0..11), nodes 5 (low 1,
// children 2 and 3) and 6 (low 4), root 7.
std::string sound_tree() {
  std::vector<ImageEntry> es;
  for (int i = 0; i < 12; i++) es.push_back({key_of(2 * i), i});
  return image_tree(kBs, es, 3, 3);
}

// Byte offset of block n. Block 0 holds the control record, whose fields are patched without this
// call; leaf 2 starts at byte 128.
size_t blk(int n) { return size_t(n) * kBs; }
// Byte offset of directory entry i in block n, counted from 0. The entry size has to suit the
// block: LEAF_ENT for leaves 1 to 4, NODE_ENT for nodes 5 to 7.
size_t ent(int n, int i, int esz) { return blk(n) + BLK_HDR + size_t(i) * size_t(esz); }

struct Outcome {
  int16_t err, con;  // 0, 0: the call succeeds
};

// The two outcomes are kept apart because a fault may touch one route only. A bad count in root 7
// stops cbfind but not the walk, which runs along the leaves; a bad right_sib does the reverse.
struct Case {
  const char* name;
  std::function<void(std::string*)> patch;
  Outcome walk;  // cbhead / cbnext over the whole tree
  Outcome find;  // cbfind of every stored key
};

using CorruptTest = CbtTest;

// Call this right after the failing library call, since the codes it compares are library-wide and
// a later call may replace them.
void expect_outcome(int r, const Outcome& want) {
  if (want.err == 0) {
    EXPECT_GT(r, 0);
    return;
  }
  EXPECT_EQ(r, -1);
  EXPECT_EQ(cberrcode, want.err);
  EXPECT_EQ(cbconcode, want.con);
}

TEST_F(CorruptTest, BrokenBlocksFailCleanly) {
  const Outcome ok{0, 0};
  const Case cases[] = {
      {"leaf key_cnt beyond its block", [](std::string* f) { image_put16(f, blk(2) + BLK_KEY_CNT, 200); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"leaf key_cnt negative", [](std::string* f) { image_put16(f, blk(1) + BLK_KEY_CNT, 0xFFFF); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"interior key_cnt beyond its block",
       [](std::string* f) { image_put16(f, blk(7) + BLK_KEY_CNT, 100); }, ok,
       {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"key_off past the block end",
       [](std::string* f) { image_put16(f, ent(2, 0, LEAF_ENT) + ENT_KEY_OFF, 62); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"key_off inside the directory",
       [](std::string* f) { image_put16(f, ent(2, 0, LEAF_ENT) + ENT_KEY_OFF, 16); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"key_len past the block end",
       [](std::string* f) { image_put16(f, ent(2, 1, LEAF_ENT) + ENT_KEY_LEN, 0xFFFF); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"interior key_len past the block end",
       [](std::string* f) { image_put16(f, ent(7, 0, NODE_ENT) + ENT_KEY_LEN, 300); }, ok,
       {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"key_start below the directory",
       [](std::string* f) { image_put16(f, blk(2) + BLK_KEY_START, 20); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"key_start past the block end",
       [](std::string* f) { image_put16(f, blk(2) + BLK_KEY_START, 65); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"right_sib loops back", [](std::string* f) { image_put32(f, blk(3) + BLK_RIGHT_SIB, 1); },
       {CB_ERR_CORRUPT, CB_CON_NEXT_KEY}, ok},
      {"right_sib points at its own leaf",
       [](std::string* f) { image_put32(f, blk(1) + BLK_RIGHT_SIB, 1); },
       {CB_ERR_CORRUPT, CB_CON_NEXT_KEY}, ok},
      {"right_sib beyond last_blk", [](std::string* f) { image_put32(f, blk(4) + BLK_RIGHT_SIB, 8); },
       {CB_ERR_GET_BLK, CB_CON_CUR_ITEM}, ok},
      {"right_sib to an interior node",
       [](std::string* f) { image_put32(f, blk(4) + BLK_RIGHT_SIB, 5); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, ok},
      {"child leads back to the root",
       [](std::string* f) { image_put32(f, ent(5, 0, NODE_ENT) + ENT_CHILD, 7); }, ok,
       {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"negative child", [](std::string* f) { image_put32(f, ent(5, 0, NODE_ENT) + ENT_CHILD, 0xFFFFFFFB); },
       ok, {CB_ERR_GET_BLK, CB_CON_FIND_LEAF}},
      {"released block inside the tree",
       [](std::string* f) { image_put32(f, blk(3) + BLK_LOW_PATH, 0); },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, {CB_ERR_CORRUPT, CB_CON_FIND_LEAF}},
      {"root beyond the file's end",
       [](std::string* f) {
         // Root 50 is kept below last_blk 60 on purpose, so a comparison with last_blk does not
         // catch it. The image ends at block 7, and the failure has to come from fetching the
         // block.
         image_put32(f, CTL_ROOT, 50);
         image_put32(f, CTL_LAST_BLK, 60);
         image_fix_parity(f);
       },
       ok, {CB_ERR_GET_BLK, CB_CON_FIND_LEAF}},
      {"first_leaf beyond last_blk",
       [](std::string* f) {
         // 8 is the first number past root 7, the image's last block, so this tests the edge of
         // the range.
         image_put32(f, CTL_FIRST_LEAF, 8);
         image_fix_parity(f);
       },
       {CB_ERR_GET_BLK, CB_CON_CUR_ITEM}, ok},
      {"first_leaf is an interior node",
       [](std::string* f) {
         // Block 7 exists and can be fetched but is not a leaf, hence the expected CB_ERR_CORRUPT
         // instead of CB_ERR_GET_BLK.
         image_put32(f, CTL_FIRST_LEAF, 7);
         image_fix_parity(f);
       },
       {CB_ERR_CORRUPT, CB_CON_CUR_ITEM}, ok},
      {"last_blk negative",
       [](std::string* f) {
         // As a signed 32-bit number this is -1, which puts every block out of range, so both
         // routes fail on their first block.
         image_put32(f, CTL_LAST_BLK, 0xFFFFFFFF);
         image_fix_parity(f);
       },
       {CB_ERR_GET_BLK, CB_CON_CUR_ITEM}, {CB_ERR_GET_BLK, CB_CON_FIND_LEAF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh sound image, so faults do not add up.
    std::string f = sound_tree();
    c.patch(&f);
    Tree* t = open_image(f);
    // The damage must not stop the file from opening; it is expected to show only in the calls
    // that follow.
    ASSERT_NE(t, nullptr);

    int last = 0;
    std::vector<std::string> seen = walk(t, &last);
    EXPECT_LE(seen.size(), 12u * 8u);  // bounded, whatever the chain does
    if (c.walk.err == 0) {
      // -3 is the normal end of the walk, as opposed to -1 for an error.
      EXPECT_EQ(last, -3);
      EXPECT_EQ(seen.size(), 12u);
    } else {
      expect_outcome(last, c.walk);
    }

    int worst = 1;
    // Stops at the first key that fails, which leaves that call's codes in place for the check
    // below. If worst is still positive at the end, all twelve keys were found.
    for (int i = 0; i < 12 && worst > 0; i++) {
      Item item;
      std::string k = key_of(2 * i);
      worst = cbfind(t, k.data(), int(k.size()), &item);
    }
    expect_outcome(worst, c.find);

    // A call that gives up halfway must still release the blocks it holds. A pin left behind by
    // any error path shows up here.
    for (const Buf_Hdr* b = B_cbtpool->head; b; b = b->next) EXPECT_EQ(b->pin_cnt, 0);
    EXPECT_EQ(cbclose(t), 1);
  }
}

TEST_F(CorruptTest, LowPathLoopEndsTheDescent) {
  std::string f = sound_tree();
  // Root 7 leads to node 5 by its low path, and node 5 now leads back to 7 instead of on to leaf
  // 1. The descent has to notice that it never reaches a leaf.
  image_put32(&f, blk(5) + BLK_LOW_PATH, 7);
  Tree* t = open_image(f);
  ASSERT_NE(t, nullptr);
  Blk_Nbr leaf;
  EXPECT_EQ(B_loc_low_blk(t, 7, &leaf), -1);
  EXPECT_EQ(cberrcode, CB_ERR_CORRUPT);
  EXPECT_EQ(cbconcode, CB_CON_LOW_BLK);
}

TEST_F(CorruptTest, BlockSizeWordBelowTheSmallestBlock) {
  // 0x8000 belongs with the small sizes because it is negative as a signed 16-bit number.
  for (uint16_t word : {0, 16, 32, 0x8000}) {
    std::string f = sound_tree();
    image_put16(&f, CTL_BLKSIZE, word);
    image_fix_parity(&f);
    EXPECT_EQ(open_image(f), nullptr) << word;
    EXPECT_EQ(cberrcode, CB_ERR_BLKSIZE);
    EXPECT_EQ(cbconcode, CB_CON_OPEN);
  }
}

TEST_F(CorruptTest, CursorOnEmptyLeafOrStaleIndex) {
  // blksize, root, last_blk, first_leaf, last_leaf, empty_list, depth
  ImageCtl c{kBs, 1, 1, 1, 1, 0, 1};
  // The single leaf is root, first leaf and last leaf at once and has no entries, so cbhead
  // reaches a block but finds no entry to return.
  Tree* t = open_image(image_file(c, {image_leaf(0, 0, {})}));
  ASSERT_NE(t, nullptr);
  Item item;
  EXPECT_EQ(cbhead(t, &item), -1);
  EXPECT_EQ(cberrcode, CB_ERR_BAD_CURSOR);
  EXPECT_EQ(cbconcode, CB_CON_CUR_ITEM);
  char buf[4];
  EXPECT_EQ(cbkey(t, buf, 4), -1);
  EXPECT_EQ(cberrcode, CB_ERR_BAD_CURSOR);
  EXPECT_EQ(cbconcode, CB_CON_CUR_LEAF);
  EXPECT_EQ(cbnext(t, &item), -3);  // past the empty leaf: the end
}

}  // namespace
