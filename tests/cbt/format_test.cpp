// The on-disk layout: the worked examples of a 64-byte-block leaf and its
// parent, new files, and the control record's parity.
#include "tests/cbt/cbt_fixture.h"

namespace {

std::string bytes_of(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += char(b);
  return s;
}

// A leaf holding AB/5 and C/9 in a file of 64-byte blocks.
const std::string kLeaf = bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x3D, 0x00,
                                    0x3D, 0x00, 0x02, 0x00, 0x05, 0, 0, 0,  //
                                    0x3F, 0x00, 0x01, 0x00, 0x09, 0, 0, 0}) +
                          std::string(29, '\0') + "ABC";
// Their parent when AB lies in block 2 and C in block 3.
const std::string kParent = bytes_of({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x3F, 0x00,
                                      0x3F, 0x00, 0x01, 0x00, 0x09, 0, 0, 0, 0x03, 0, 0, 0}) +
                            std::string(35, '\0') + "C";

TEST(Format, LeafExampleEncodesAndDecodes) {
  ImageBlock leaf = image_leaf(0, 0, {{"AB", 5}, {"C", 9}});
  ASSERT_EQ(kLeaf.size(), 64u);
  EXPECT_EQ(hex_blocks(image_block(64, leaf)), hex_blocks(kLeaf));

  const uint8_t* b = u8(kLeaf);
  EXPECT_TRUE(blk_is_leaf(b));
  EXPECT_EQ(blk_left(b), 0);
  EXPECT_EQ(blk_right(b), 0);
  EXPECT_EQ(blk_key_cnt(b), 2);
  EXPECT_EQ(blk_key_start(b), 61);
  EXPECT_EQ(ent_key_off(b, 0), 61);
  EXPECT_EQ(ent_key_len(b, 0), 2);
  EXPECT_EQ(ent_item(b, 0), 5);
  EXPECT_EQ(ent_key_off(b, 1), 63);
  EXPECT_EQ(ent_key_len(b, 1), 1);
  EXPECT_EQ(ent_item(b, 1), 9);
  EXPECT_EQ(B_calc_key_space(b, 0, 1), 2 * 8 + 3);
}

TEST(Format, ParentExampleEncodesAndDecodes) {
  ImageBlock node = image_node(2, 0, 0, {{"C", 9, 3}});
  EXPECT_EQ(hex_blocks(image_block(64, node)), hex_blocks(kParent));

  const uint8_t* b = u8(kParent);
  EXPECT_FALSE(blk_is_leaf(b));
  EXPECT_EQ(blk_ent_size(b), 12);
  EXPECT_EQ(blk_low_path(b), 2);
  EXPECT_EQ(blk_key_cnt(b), 1);
  EXPECT_EQ(blk_key_start(b), 63);
  EXPECT_EQ(ent_child(b, 0), 3);
  EXPECT_EQ(ent_item(b, 0), 9);
}

TEST(Format, ControlRecordParity) {
  // blksize, root, last_blk, first_leaf, last_leaf, empty_list, depth
  ImageCtl c{64, 1, 3, 2, 3, 0, 2};
  std::string b = image_ctl(c);
  uint16_t w[CTL_WORDS];
  for (int i = 0; i < CTL_WORDS; i++) w[i] = le16(u8(b, 2 * i));
  EXPECT_EQ(B_calc_parity(w, CTL_WORDS), le16(u8(b, CTL_PARITY)));
  EXPECT_EQ(le16(u8(b, CTL_PARITY)), 64 ^ 1 ^ 3 ^ 2 ^ 3 ^ 2);
  EXPECT_EQ(B_calc_parity(w, 0), 0);
}

class FormatFile : public CbtTest {
 protected:
  // The two-leaf example as a whole file: root 1 over leaves 2 and 3.
  std::string two_leaves() {
    // blksize, root, last_blk, first_leaf, last_leaf, empty_list, depth
    ImageCtl c{64, 1, 3, 2, 3, 0, 2};
    return image_file(c, {image_node(2, 0, 0, {{"C", 9, 3}}), image_leaf(0, 3, {{"AB", 5}}),
                          image_leaf(2, 0, {{"C", 9}})});
  }
};

TEST_F(FormatFile, NewFileIsOneControlBlock) {
  const struct {
    int16_t asked;
    int blksize;
  } cases[] = {{0, 512}, {1, 33}, {32, 33}, {-5, 33}, {40, 40}, {512, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    std::string p = dir / "new.ndx";
    Tree* t = cbcreate(p.c_str(), nullptr, c.asked);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cbclose(t), 1);
    std::string want(size_t(c.blksize), '\0');
    want[0] = want[24] = char(c.blksize & 0xFF);
    want[1] = want[25] = char(c.blksize >> 8);
    EXPECT_EQ(hex_blocks(read_file(p), c.blksize), hex_blocks(want, c.blksize));
  }
}

TEST_F(FormatFile, ExampleTreeReadsBack) {
  std::string file = two_leaves();
  Tree* t = open_image(file);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(walk(t), (std::vector<std::string>{"AB/5", "C/9"}));
  Item item = 0;
  EXPECT_EQ(cbfind(t, "c", 1, &item), 2);
  EXPECT_EQ(item, 9);
  // Closing rewrites the control record unchanged.
  ASSERT_EQ(cbclose(t), 1);
  EXPECT_EQ(read_file(dir / "t.ndx"), file);
}

TEST_F(FormatFile, ParityGuardsTheFirst26BytesOnly) {
  std::string file = two_leaves();
  std::string late = file;
  late[30] = 'x';
  Tree* t = open_image(late);
  EXPECT_NE(t, nullptr);
  cbclose(t);
  for (size_t off : {0, 3, 22, 24, 25}) {
    SCOPED_TRACE(off);
    std::string bad = file;
    bad[off] = char(bad[off] ^ 0x01);
    EXPECT_EQ(open_image(bad), nullptr);
    EXPECT_EQ(cberrcode, CB_ERR_PARITY);
    EXPECT_EQ(cbconcode, CB_CON_READ_CTL);
    EXPECT_EQ(read_file(dir / "t.ndx"), bad);  // nothing written
  }
}

TEST_F(FormatFile, EqualKeysShareBytesAndZeroLengthKeysNever) {
  ImageBlock leaf = image_leaf(0, 0, {{"", 1}, {"K", 1}, {"K", 2}, {"", 3}});
  // Entry 3 (empty) lies at blksize; a zero-length entry 0 points at K.
  std::string b = image_block(64, leaf);
  const uint8_t* p = u8(b);
  EXPECT_EQ(ent_key_off(p, 1), ent_key_off(p, 2));
  EXPECT_EQ(blk_key_start(p), 63);
  EXPECT_EQ(ent_key_off(p, 0), ent_key_off(p, 1));
  EXPECT_EQ(B_shares_key(p, 1, 2), 1);
  EXPECT_EQ(B_shares_key(p, 0, 1), 0);  // same offset, but nothing to share
  EXPECT_EQ(B_shares_key(p, 2, 3), 0);
}

}  // namespace
