// Key order, search inside one block, duplicate and sharing tests, space
// arithmetic and the node accessors.
#include "tests/cbt/cbt_fixture.h"

namespace {

// Goes through cbkeycmp, so the result depends on the process-wide fold last set with cbkeyfold.
// Lengths come from the strings, so bytes above 0x7F and empty keys pass through unchanged.
int cmp(const std::string& a, const std::string& b) {
  return cbkeycmp(u8(a), int(a.size()), u8(b), int(b.size()));
}
int cmp_upper(const std::string& a, const std::string& b) {
  return cbkeycmp_upper(u8(a), int(a.size()), u8(b), int(b.size()));
}

TEST(KeyOrder, DefaultCompare) {
  const struct {
    const char *a, *b;
    // For "a_" against "ab", the lower fold compares 0x5F with 'b' (0x62) and gives -1; the upper
    // fold compares it with 'B' (0x42) and gives 1.
    int lower, upper;  // result with each fold
  } cases[] = {
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"a", "", 1, 1},
      {"abc", "ABC", 0, 0},
      {"ab", "abc", -1, -1},
      {"abd", "abc", 1, 1},
      {"Smith, John", "SMITH, JOHN", 0, 0},
      {"a_", "ab", -1, 1},   // '_' lies between Z and a
      {"a[", "aB", -1, 1},
      {"00042", "00042", 0, 0},
      {"\xE9", "\xC9", 1, 1},  // only ASCII letters fold; bytes compare unsigned
      {"\x80", "a", 1, 1},
      // Past eight bytes: equal words are stepped over, a differing byte is
      // folded, and a case-only difference goes on to the bytes after it.
      {"abcdefghijklmnop", "ABCDEFGHIJKLMNOP", 0, 0},
      {"abcdefgh_", "ABCDEFGHb", -1, 1},
      {"abcdEfgh", "abcdefgX", -1, -1},
      {"Sommerfeld, Anna", "SOMMERFELD, ANNE", -1, -1},
      {"Sommerfeld, Anna", "sommerfeld, anna ", -1, -1},
      {"Sommerfeld, Anna-Lise", "sommerfeld, ANNA_Lise", -1, -1},
      {"sommerfeld, anna_lise", "Sommerfeld, AnnaBLise", -1, 1},
      {"aaaaaaaaaaaaaaa\xE9", "AAAAAAAAAAAAAAA\xC9", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
    // The fold outlives an iteration: the case before left it at upper, so it has to be set back
    // before the lower result is checked.
    cbkeyfold(CB_FOLD_LOWER);
    EXPECT_EQ(cmp(c.a, c.b), c.lower);
    EXPECT_EQ(cmp_upper(c.a, c.b), c.upper);  // whatever the process-wide fold
    // cbkeyfold returns the fold it replaces, so this line both switches to upper and proves that
    // cmp_upper left the setting alone.
    EXPECT_EQ(cbkeyfold(CB_FOLD_UPPER), CB_FOLD_LOWER);
    EXPECT_EQ(cmp(c.a, c.b), c.upper);
    EXPECT_EQ(cmp_upper(c.a, c.b), c.upper);
  }
  // Tests later in the same process compare through cbkeycmp too and would otherwise inherit the
  // upper fold.
  cbkeyfold(CB_FOLD_LOWER);
}

// Runs the block functions on images in memory. The tree gets just a block size and a compare
// function, with no file opened, so a function that has to fetch another block cannot be tested
// here.
struct BlockTest : testing::Test {
  BlockTest() {
    ctl.blksize = 64;
    tree.ctl = &ctl;
    tree.cmp = cbkeycmp;
  }
  // The leaf has no siblings. Key bytes are packed against the block end in entry order: with B
  // and D in 64 bytes, B lies at 62 and D at 63.
  std::string leaf(std::vector<ImageEntry> es) { return image_block(64, image_leaf(0, 0, std::move(es))); }
  int loc(const std::string& block, const std::string& key, Item item, int16_t* idx) {
    return B_loc_key(&tree, u8(key), int16_t(key.size()), item, u8(block), idx);
  }
  Ctl_Rec ctl;
  Tree tree;
};

TEST_F(BlockTest, LocKey) {
  const std::string ace = leaf({{"A", 0}, {"C", 0}, {"E", 0}});
  const std::string dups = leaf({{"C", 3}, {"C", 7}});
  const std::string empty = leaf({});
  const struct {
    const std::string* block;
    const char* key;
    Item item;
    int r, idx;
  } cases[] = {
      {&ace, "C", 0, 0, 1},  {&ace, "C", 5, -1, 2}, {&ace, "B", 0, -1, 1}, {&ace, "F", 0, 1, 3},
      {&ace, "A", -1, -1, 0}, {&ace, "a", 0, 0, 0},  {&ace, "E", 0, 0, 2},  {&ace, "", 0, -1, 0},
      {&dups, "C", 5, -1, 1}, {&dups, "C", 0, -1, 0}, {&dups, "C", 7, 0, 1}, {&dups, "C", 9, 1, 2},
      {&empty, "X", 0, 1, 0},
  };
  // The last block of a level settles a key past its end at once; one with
  // a right neighbour searches: the same answers.
  for (Blk_Nbr right : {0, 7}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.key << "/" << c.item << " right " << right);
      std::string block = *c.block;
      set_blk_right(reinterpret_cast<uint8_t*>(&block[0]), right);
      int16_t idx = 99;
      EXPECT_EQ(loc(block, c.key, c.item, &idx), c.r);
      EXPECT_EQ(idx, c.idx);
    }
  }
}

TEST_F(BlockTest, DuplicateAndSharingNeighbours) {
  const std::string b = leaf({{"B", 1}, {"D", 1}});
  // Key_Info keeps the pointer, not a copy, so the string must outlive it; the literals used here
  // do.
  auto ki = [](const char* k, int dup_ok) {
    Key_Info r;
    r.key = reinterpret_cast<const uint8_t*>(k);
    r.len = int16_t(strlen(k));
    r.dup_ok = int16_t(dup_ok);
    return r;
  };
  const struct {
    const char* key;
    // The insertion place. The entries at idx and idx - 1 are compared, as far as they exist, so
    // "d" at 0 is no duplicate although D is in the block.
    int16_t idx;
    int dup_error;   // with dup_ok 0
    int shares;      // B_is_k_info_dup
    uint16_t off;    // its key offset, when it shares
  } cases[] = {
      {"b", 0, 1, 1, 62},  // only entry 0 is looked at
      {"d", 0, 0, 0, 0},
      {"b", 1, 1, 1, 62},  // entry 1 differs, entry 0 matches
      {"d", 1, 1, 1, 63},
      {"d", 2, 1, 1, 63},  // only the last entry
      {"b", 2, 0, 0, 0},
      {"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " at " << c.idx);
    Key_Info k = ki(c.key, 0);
    EXPECT_EQ(B_is_dup_error(&tree, &k, u8(b), c.idx), c.dup_error);
    k.dup_ok = 1;
    EXPECT_EQ(B_is_dup_error(&tree, &k, u8(b), c.idx), 0);
    uint16_t off = 0;
    EXPECT_EQ(B_is_k_info_dup(&tree, &k, u8(b), c.idx, &off), c.shares);
    if (c.shares) {
      EXPECT_EQ(off, c.off);
    }
  }
  // Two empty keys are equal, yet share no bytes.
  const std::string e = leaf({{"", 1}, {"Q", 1}});
  // At place 1, entry 1 (Q) differs and entry 0 (empty) matches, which is enough for a duplicate
  // error. With no bytes to share, the sharing test still answers 0, so off is not read.
  Key_Info k = ki("", 0);
  uint16_t off;
  EXPECT_EQ(B_is_dup_error(&tree, &k, u8(e), 1), 1);
  k.dup_ok = 1;
  EXPECT_EQ(B_is_k_info_dup(&tree, &k, u8(e), 1, &off), 0);
  EXPECT_EQ(B_node_keycmp(&tree, &k, u8(e), 0), 1);
}

TEST_F(BlockTest, SpaceAndFit) {
  const std::string b = leaf({{"AB", 5}, {"C", 9}});
  // 16 bytes of header, two slots of 8 and 3 key bytes make 35, which leaves 29 of 64.
  EXPECT_EQ(B_calc_used_space(&tree, u8(b)), 35);
  EXPECT_EQ(B_calc_free_space(&tree, u8(b)), 29);
  EXPECT_EQ(B_calc_key_space(u8(b), 1, 1), 9);
  // A negative first entry is cut to 0, so this counts entry 0 alone: 8 + 2. The next call has
  // first above last, an empty range that costs nothing.
  EXPECT_EQ(B_calc_key_space(u8(b), -3, 0), 10);
  EXPECT_EQ(B_calc_key_space(u8(b), 1, 0), 0);
  // 48 bytes of room minus 19 used: 29 left.
  const struct {
    const char* key;
    // first to last are the entries counted as present, and idx is the place of the new key. For
    // "ab" with range 1 to 1, just C's 9 bytes are used, so the room is 48 - 9 = 39.
    int idx, first, last, fits;
  } cases[] = {
      {"0123456789012345678X", 2, 0, 1, 1},   // 8 + 20 = 28
      {"0123456789012345678XY", 2, 0, 1, 1},  // 29
      {"0123456789012345678XYZ", 2, 0, 1, 0}, // 30
      {"c", 2, 0, 1, 1},
      {"ab", 1, 0, 1, 1},  // shares with entry 0: needs 8 only
      {"ab", 1, 1, 1, 1},  // entry 0 is out of range: needs 10, room 39
      {"", 0, 0, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Key_Info k;
    k.key = u8(c.key);
    k.len = int16_t(strlen(c.key));
    EXPECT_EQ(B_key_fit(&tree, &k, u8(b), c.idx, c.first, c.last), c.fits);
  }
  // An equal neighbour's bytes are reused: 15 bytes left take an equal
  // 25-byte key, not a different one.
  std::string k25(25, 'k'), o25(25, 'o');
  const std::string one = leaf({{k25, 1}});
  Key_Info same, other;
  same.key = u8(k25);
  other.key = u8(o25);
  same.len = other.len = 25;
  // The equal key needs 8 bytes for its slot; the different one needs 8 + 25 = 33, more than the
  // 15 left.
  EXPECT_EQ(B_key_fit(&tree, &same, u8(one), 1, 0, 0), 1);
  EXPECT_EQ(B_key_fit(&tree, &other, u8(one), 1, 0, 0), 0);
}

using NodeTest = CbtTest;

// The check takes no tree, so the limit cannot depend on the block size of any one tree. Zero
// length is valid, negative is not.
TEST_F(NodeTest, KeyLengthBoundIsThePools) {
  EXPECT_EQ(B_is_key_valid(484), 1);
  EXPECT_EQ(B_is_key_valid(485), 0);
  EXPECT_EQ(B_is_key_valid(-1), 0);
  EXPECT_EQ(B_is_key_valid(0), 1);
  EXPECT_EQ(cbfcncode, CB_FCN_CBINIT);
}

// Root 1 over leaves 2, 3, 4 split at M and T.
std::string mt_tree() {
  // blksize, root, last_blk, first_leaf, last_leaf, empty_list, depth
  ImageCtl c{64, 1, 4, 2, 4, 0, 2};
  // Blocks are numbered by position, the first image being block 1. Each root entry repeats the
  // first key of its child, and keys below M go to leaf 2 through the low_path.
  return image_file(c, {image_node(2, 0, 0, {{"M", 0, 3}, {"T", 0, 4}}), image_leaf(0, 3, {{"A", 0}}),
                        image_leaf(2, 4, {{"M", 0}, {"P", 0}}), image_leaf(3, 0, {{"T", 0}, {"X", 0}})});
}

TEST_F(NodeTest, LocSubtree) {
  Tree* t = open_image(mt_tree());
  ASSERT_NE(t, nullptr);
  const struct {
    const char* key;
    Item item;
    Blk_Nbr child;
    // The root entry whose child is taken, or -1 for the low_path. An entry equal to the key
    // counts as passed: M/0 goes to leaf 3, while M/-1 sorts before M/0 and goes to leaf 2.
    int idx;
  } cases[] = {{"B", 0, 2, -1}, {"M", 0, 3, 0}, {"M", -1, 2, -1}, {"N", 0, 3, 0},
               {"T", 0, 4, 1},  {"Z", 0, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Key_Info k;
    k.key = u8(c.key);
    k.len = 1;
    k.item = c.item;
    int16_t idx = 99;
    EXPECT_EQ(B_loc_subtree(t, &k, 1, &idx), c.child);
    EXPECT_EQ(idx, c.idx);
  }
  Key_Info k;
  k.key = u8("A");
  k.len = 1;
  int16_t idx;
  EXPECT_EQ(B_loc_subtree(t, &k, 2, &idx), -1);  // a leaf has no children
  EXPECT_EQ(cberrcode, CB_ERR_CORRUPT);
  EXPECT_EQ(cbconcode, CB_CON_LOC_SUBTREE);
}

TEST_F(NodeTest, LowPathAndHeaderAccessors) {
  Tree* t = open_image(mt_tree());
  ASSERT_NE(t, nullptr);
  Blk_Nbr leaf = 0, v = 0;
  // Follows low_path down to the leftmost leaf below the given block; a block that is a leaf
  // already is its own answer.
  EXPECT_EQ(B_loc_low_blk(t, 1, &leaf), 1);
  EXPECT_EQ(leaf, 2);
  EXPECT_EQ(B_loc_low_blk(t, 4, &leaf), 1);
  EXPECT_EQ(leaf, 4);

  uint8_t* root = get_blk(t->ctl->pool_file, 1);
  ASSERT_NE(root, nullptr);
  const struct {
    const char* key;
    Item item;
    // Order of the key against A/0, the first entry of low_path leaf 2. It comes back through the
    // pointer because the return value reports success.
    int result;
  } cases[] = {{"0", 0, -1}, {"A", 0, 0}, {"A", 3, 1}, {"B", 0, 1}};
  for (const auto& c : cases) {
    Key_Info k;
    k.key = u8(c.key);
    k.len = 1;
    k.item = c.item;
    int res = 9;
    EXPECT_EQ(B_cmp_low_path(t, &k, root, &res), 1);
    EXPECT_EQ(res, c.result) << c.key;
  }
  // Pairs with get_blk above; without it the pin check at the end of this test would fail.
  rlse_blk(t->ctl->pool_file, root);

  EXPECT_EQ(B_get_low_path(t, 1, &v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(B_get_low_path(t, 3, &v), 1);
  // A low_path of -1 is what marks a block as a leaf.
  EXPECT_EQ(v, -1);
  EXPECT_EQ(B_get_right(t, 3, &v), 1);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(B_get_left(t, 3, &v), 1);
  EXPECT_EQ(v, 2);
  int16_t cnt;
  EXPECT_EQ(B_get_key_cnt(t, 1, &cnt), 1);
  EXPECT_EQ(cnt, 2);
  // Links leaves 2 and 4 to each other past leaf 3. Each call changes one side, so both are needed
  // to keep the chain consistent.
  EXPECT_EQ(B_fix_right(t, 2, 4), 1);
  EXPECT_EQ(B_fix_left(t, 4, 2), 1);
  EXPECT_EQ(B_get_right(t, 2, &v), 1);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(read_file(dir / "t.ndx"), mt_tree());  // deferred writes
  EXPECT_EQ(cbflush(t), 1);
  std::string disk = read_file(dir / "t.ndx");
  // Block n starts at n * 64 because the control block takes the first 64 bytes of the file.
  EXPECT_EQ(le32(u8(disk) + 2 * 64 + BLK_RIGHT_SIB), 4u);
  EXPECT_EQ(le32(u8(disk) + 4 * 64 + BLK_LEFT_SIB), 2u);

  // Each accessor fails in its own context on a block outside the tree.
  const struct {
    int (*get)(Tree*, Blk_Nbr, Blk_Nbr*);
    int16_t con;
  } readers[] = {{B_get_low_path, CB_CON_LOW_PATH},
                 {B_get_right, CB_CON_GET_RIGHT},
                 {B_get_left, CB_CON_GET_LEFT}};
  for (const auto& r : readers) {
    // The control block, the first number past last_blk 4, and a negative number.
    for (Blk_Nbr bad : {0, 5, -1}) {
      EXPECT_EQ(r.get(t, bad, &v), -1);
      EXPECT_EQ(cberrcode, CB_ERR_GET_BLK);
      EXPECT_EQ(cbconcode, r.con);
    }
  }
  EXPECT_EQ(B_fix_right(t, 9, 1), -1);
  EXPECT_EQ(cbconcode, CB_CON_FIX_RIGHT);
  EXPECT_EQ(B_fix_left(t, 0, 1), -1);
  EXPECT_EQ(cbconcode, CB_CON_FIX_LEFT);
  EXPECT_EQ(B_get_key_cnt(t, 0, &cnt), -1);
  EXPECT_EQ(cbconcode, CB_CON_KEY_CNT);
  // No block is left pinned by any of this.
  for (const Buf_Hdr* b = B_cbtpool->head; b; b = b->next) EXPECT_EQ(b->pin_cnt, 0);
}

TEST(NodeInit, SetsOnlyTheHeader) {
  // The fill pattern makes any write past the 16-byte header visible.
  std::string b(64, '\x55');
  uint8_t* p = reinterpret_cast<uint8_t*>(&b[0]);
  B_init_node(p, 7, 1, 2, 64);
  EXPECT_EQ(blk_low_path(p), 7);
  // A count of -1 means the node has no valid low_path yet, so the 7 is a placeholder; 0 would
  // mean a low_path and no entries.
  EXPECT_EQ(blk_key_cnt(p), -1);
  EXPECT_EQ(blk_key_start(p), 64);
  EXPECT_EQ(b.substr(16), std::string(48, '\x55'));
  // Runs over the node header just written, so each field must be set anew. A leaf has no low_path
  // to wait for and starts at count 0.
  B_init_leaf(p, 3, 4, 64);
  EXPECT_TRUE(blk_is_leaf(p));
  EXPECT_EQ(blk_left(p), 3);
  EXPECT_EQ(blk_right(p), 4);
  EXPECT_EQ(blk_key_cnt(p), 0);
  EXPECT_EQ(b.substr(16), std::string(48, '\x55'));
}

}  // namespace
