// An interior entry re-keyed in place after an offload leaves exactly the
// bytes its removal and the re-creation of the entry would leave; where it
// could not, it changes nothing and the entry is removed as before.
#include "tests/cbt/cbt_fixture.h"

namespace {

constexpr int kBlk = 128;

class Rekey : public CbtTest {
 protected:
  void SetUp() override {
    CbtTest::SetUp();
    t = cbcreate((dir / "r.ndx").c_str(), nullptr, kBlk);
    ASSERT_TRUE(t);
  }
  Tree* t = nullptr;
};

ImageBlock parent(std::vector<ImageEntry> entries) { return image_node(9, 0, 0, std::move(entries)); }

const ImageBlock kFour = parent({{"BB", 20, 2}, {"DDDD", 40, 3}, {"FF", 60, 4}, {"HH", 80, 5}});

TEST_F(Rekey, LeavesWhatRemovalAndReCreationLeave) {
  struct Case {
    const char* name;
    ImageBlock node;
    int idx;
    std::string key;
    Item item;
    int done;
  };
  // kFour leaves 128 - 16 - 4 x 12 - (2 + 4 + 2 + 2) = 54 bytes free; FF's 2 come back.
  const std::string too_long(54 + 2 + 1, 'E');
  const Case cases[] = {
      {"a shorter key", kFour, 1, "CC", 30, 1},
      {"a longer key", kFour, 1, "CCCCCCCC", 30, 1},
      {"a key of the same length", kFour, 2, "EE", 50, 1},
      {"the last entry", kFour, 3, "GGGGG", 70, 1},
      {"a key filling the block to the byte", kFour, 2, too_long.substr(1), 50, 1},
      {"a key one byte too long", kFour, 2, too_long, 50, 0},
      {"entry 0 sorts against the low_path", kFour, 0, "AA", 10, 0},
      {"equal to its left neighbour: would share", kFour, 1, "bb", 30, 0},
      {"equal to its right neighbour: would share", kFour, 1, "ff", 50, 0},
      {"out of order", kFour, 2, "AA", 50, 0},
      {"bytes shared with a neighbour",
       parent({{"BB", 20, 2}, {"DD", 40, 3}, {"DD", 50, 4}, {"HH", 80, 5}}), 2, "EE", 55, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = image_block(kBlk, c.node);
    std::string fast = before, slow = before;
    uint8_t* f = reinterpret_cast<uint8_t*>(fast.data());
    uint8_t* s = reinterpret_cast<uint8_t*>(slow.data());
    Key_Info ki;
    ki.key = u8(c.key.c_str());
    ki.len = int16_t(c.key.size());
    ki.item = c.item;
    ki.dup_ok = 1;
    ki.child = ent_child(s, c.idx);
    ASSERT_EQ(B_rekey_here(t, f, int16_t(c.idx), &ki), c.done);
    if (c.done) {
      B_rmvkey_here(t, s, int16_t(c.idx));
      ASSERT_EQ(B_addkey_here(t, &ki, s, int16_t(c.idx)), 1);
      EXPECT_EQ(hex_blocks(fast, kBlk), hex_blocks(slow, kBlk));
    } else {
      EXPECT_EQ(hex_blocks(fast, kBlk), hex_blocks(before, kBlk));
    }
  }
}

}  // namespace
