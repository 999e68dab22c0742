// A root split that leaves three nodes on the old root's level, so that the
// new root cannot hold their entries and splits in turn: two levels are
// added by one insertion. Worked by hand in 64-byte blocks (48 usable bytes;
// a leaf entry costs 8 plus its key, an interior entry 12 plus its key):
//
// Root leaf 1 holds A10/1 and C10/2 (A10 = ten A's, 18 bytes each), 12 bytes
// free. B36/3 (44 bytes) goes between them. The root has no parent, so it
// splits at once: L 18 = R 18, and L + 44 fills the block, so the new entry
// goes right. C10 moves to new leaf 2, which still cannot take B36 (18 + 44 >
// 48) and splits as well: B36 alone fits, so it stays and C10 moves on to new
// leaf 3. Leaves [A10] [B36] [C10].
//
// New root 4 (low_path 1) takes B36/3 for leaf 2, which fills it (12 + 36);
// C10/2 for leaf 3 does not fit. Root 4 splits with nothing to move: new node
// 5 takes leaf 3 as its low_path, with no entries. The new root level has two
// nodes, so root 6 is made over them: low_path 4, one entry C10/2 for node 5
// (the first key below it). Depth 3.
#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

TEST_F(CbtTest, ANewRootThatSplitsAddsAnotherLevel) {
  const std::string path = dir / "r.ndx";
  Tree* t = cbcreate(path.c_str(), nullptr, 64);
  ASSERT_TRUE(t);
  const std::string a(10, 'A'), b(36, 'B'), c(10, 'C');
  ASSERT_EQ(cbinsert(t, a.data(), int(a.size()), 1, 0), 1);
  ASSERT_EQ(cbinsert(t, c.data(), int(c.size()), 2, 0), 1);
  ASSERT_EQ(cbinsert(t, b.data(), int(b.size()), 3, 0), 1);

  ASSERT_EQ(cbflush(t), 1);
  const ImageCtl ctl{64, 6, 6, 1, 3, 0, 3};
  EXPECT_EQ(hex_blocks(read_file(path)),
            hex_blocks(image_file(ctl, {image_leaf(0, 2, {{a, 1}}), image_leaf(1, 3, {{b, 3}}),
                                        image_leaf(2, 0, {{c, 2}}), image_node(1, 0, 5, {{b, 3, 2}}),
                                        image_node(3, 4, 0, {}), image_node(4, 0, 0, {{c, 2, 5}})})));
  EXPECT_EQ(check_open_tree(t), "");
  EXPECT_EQ(walk(t), (std::vector<std::string>{a + "/1", b + "/3", c + "/2"}));
  Item item = 0;
  EXPECT_EQ(cbfind(t, c.data(), int(c.size()), &item), 2);
  EXPECT_EQ(item, 2);
}

}  // namespace
