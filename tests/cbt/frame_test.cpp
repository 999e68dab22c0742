// Library frame: start and stop, create, open, close, flush, status codes
// and the status line.
#include "tests/cbt/cbt_fixture.h"

namespace {

// Compares the three status globals with the values the last library call left in them. It belongs
// directly after the call under test, because later calls overwrite the codes; even a plain query
// such as cbbufsize stores its own function number.
void expect_codes(int16_t fcn, int16_t con, int16_t err) {
  EXPECT_EQ(cbfcncode, fcn);
  EXPECT_EQ(cbconcode, con);
  EXPECT_EQ(cberrcode, err);
}

TEST(Frame, InitSizes) {
  // A count of 0 gives the default of 5 buffers, and 2 is raised to 4. A size of 25 or less gives
  // 512, while 26 is the first size taken as asked.
  const struct {
    int16_t count, size;
    int16_t want_count, want_size;
  } cases[] = {{0, 0, 5, 512}, {2, 10, 4, 512}, {6, 1024, 6, 1024}, {4, 25, 4, 512}, {4, 26, 4, 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << "," << c.size);
    ASSERT_EQ(cbinit(c.count, c.size), 1);
    EXPECT_EQ(cbbufcnt(), c.want_count);
    EXPECT_EQ(cbbufsize(), c.want_size);
    EXPECT_EQ(cbfcncode, CB_FCN_CBBUFSIZE);
    // Walks the pool's own list, so that the count reported by cbbufcnt is checked against the
    // buffers really linked in.
    int n = 0;
    for (const Buf_Hdr* b = B_cbtpool->head; b; b = b->next) n++;
    EXPECT_EQ(n, c.want_count);
    // A second start is refused while a pool exists, and it leaves that pool in place: the cbexit
    // below still succeeds.
    EXPECT_EQ(cbinit(0, 0), -1);
    expect_codes(CB_FCN_CBINIT, CB_CON_ALLOC_POOL, CB_ERR_POOL);
    ASSERT_EQ(cbexit(), 1);
    EXPECT_EQ(cbbufsize(), 0);
    EXPECT_EQ(cbbufcnt(), 0);
  }
}

// Uses plain TEST rather than the fixture, so no pool exists when these calls run.
TEST(Frame, NothingWorksBeforeInit) {
  TempDir dir;
  std::string p = dir / "x.ndx";
  EXPECT_EQ(cbcreate(p.c_str(), nullptr, 0), nullptr);
  expect_codes(CB_FCN_CBCREATE, CB_CON_CREATE, CB_ERR_NO_POOL);
  // The missing pool is noticed before the path is touched, so no empty file is left behind.
  EXPECT_FALSE(file_exists(p));
  EXPECT_EQ(cbopen(p.c_str(), nullptr), nullptr);
  expect_codes(CB_FCN_CBOPEN, CB_CON_OPEN, CB_ERR_NO_POOL);
  EXPECT_EQ(cbaddbufs(1), 0);
  expect_codes(CB_FCN_CBADDBUFS, CB_CON_ALLOC_POOL, CB_ERR_NO_POOL);
  EXPECT_EQ(cbrmbufs(1), 0);
  expect_codes(CB_FCN_CBRMBUFS, CB_CON_ALLOC_POOL, CB_ERR_NO_POOL);
  EXPECT_EQ(cbexit(), -1);
  expect_codes(CB_FCN_CBEXIT, CB_CON_RELEASE_ALL, CB_ERR_NO_POOL);
  EXPECT_EQ(cbbufsize(), 0);
}

using FrameTest = CbtTest;

// The fixture's buffers hold 512 bytes, so blocks of 1024 could not be held in them. The refusal
// must also leave no control record or handle registered.
TEST_F(FrameTest, CreateChecksBlockSizeBeforeTouchingTheFile) {
  std::string p = dir / "big.ndx";
  EXPECT_EQ(cbcreate(p.c_str(), nullptr, 1024), nullptr);
  expect_codes(CB_FCN_CBCREATE, CB_CON_MAKE_CTL, CB_ERR_BLKSIZE);
  EXPECT_FALSE(file_exists(p));
  EXPECT_EQ(B_ctl_list, nullptr);
  EXPECT_EQ(B_valid_trees, nullptr);
}

TEST_F(FrameTest, CreateGivesAnEmptyTreeAndClearsCodes) {
  // Stale values are planted so that the zeros expected below can only come from cbcreate itself.
  cberrcode = 7;
  cbconcode = 7;
  Tree* t = cbcreate((dir / "e.ndx").c_str(), nullptr, 40);
  ASSERT_NE(t, nullptr);
  expect_codes(CB_FCN_CBCREATE, 0, 0);
  EXPECT_EQ(t->ctl->blksize, 40);
  EXPECT_EQ(t->cur_state, -2);
  // 77 is a marker: cbhead on an empty tree returns -3 and must leave the caller's item as it was.
  Item item = 77;
  EXPECT_EQ(cbhead(t, &item), -3);
  EXPECT_EQ(item, 77);
  EXPECT_EQ(cbclose(t), 1);
  expect_codes(CB_FCN_CBCLOSE, 0, 0);
}

TEST_F(FrameTest, CreateRefusesAFileOpenThroughAnotherHandle) {
  std::string p = dir / "open.ndx";
  Tree* t = cbcreate(p.c_str(), nullptr, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cbcreate(p.c_str(), nullptr, 0), nullptr);
  expect_codes(CB_FCN_CBCREATE, CB_CON_CREATE, CB_ERR_CREATE);
  // The refused create must not count as another open, or the close below would not be the last
  // one.
  EXPECT_EQ(t->ctl->open_cnt, 1);
  EXPECT_EQ(cbclose(t), 1);
}

TEST_F(FrameTest, OpenFailures) {
  std::string good = image_tree(512, {{"a", 1}}, 4);
  std::string big = good;
  image_put16(&big, 0, 1024);
  // With the parity recomputed, the block size is the only thing wrong with this image.
  image_fix_parity(&big);
  std::string bad_parity = good;
  // One flipped bit in the second word changes the XOR of the words, which no longer matches the
  // stored parity.
  bad_parity[2] ^= 1;
  const struct {
    const char* name;
    const std::string* bytes;
    int16_t con, err;
  } cases[] = {
      {"missing", nullptr, CB_CON_OPEN, CB_ERR_OPEN},
      {"block size above the buffers", &big, CB_CON_OPEN, CB_ERR_BLKSIZE},
      {"parity", &bad_parity, CB_CON_READ_CTL, CB_ERR_PARITY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = dir / c.name;
    // A null pointer means that no file is written, which makes the "missing" case.
    if (c.bytes) write_file(p, *c.bytes);
    EXPECT_EQ(cbopen(p.c_str(), nullptr), nullptr);
    expect_codes(CB_FCN_CBOPEN, c.con, c.err);
    EXPECT_EQ(B_ctl_list, nullptr);
    EXPECT_EQ(B_valid_trees, nullptr);
  }
}

TEST_F(FrameTest, TwoOpensOfOnePathShareTheControlRecord) {
  std::string p = put("two.ndx", image_tree(512, {{"a", 1}, {"b", 2}}, 4));
  Tree* t1 = cbopen(p.c_str(), nullptr);
  Tree* t2 = cbopen(p.c_str(), nullptr);
  ASSERT_TRUE(t1 && t2);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(t1->ctl, t2->ctl);
  EXPECT_EQ(t1->ctl->open_cnt, 2);
  Item item;
  ASSERT_EQ(cbhead(t1, &item), 1);
  ASSERT_EQ(cbnext(t1, &item), 1);
  EXPECT_EQ(item, 2);
  ASSERT_EQ(cbhead(t2, &item), 1);  // own cursor
  EXPECT_EQ(item, 1);
  EXPECT_EQ(cbclose(t1), 1);
  // Closing t1 drops only its share of the control record: t2 keeps its cursor on "a" and moves on
  // to "b".
  EXPECT_EQ(cbnext(t2, &item), 1);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(cbclose(t2), 1);
  EXPECT_EQ(B_ctl_list, nullptr);
  // A different spelling of the path is a file of its own.
  Tree* t3 = cbopen(p.c_str(), nullptr);
  // The doubled slash leads to the same file on disk, yet it gets a separate control record
  // because the path text differs.
  Tree* t4 = cbopen((dir.path() + "//two.ndx").c_str(), nullptr);
  ASSERT_TRUE(t3 && t4);
  EXPECT_NE(t3->ctl, t4->ctl);
}

TEST_F(FrameTest, PoolSizeChanges) {
  // The result is the number of buffers removed, not the number asked for: the pool starts with 5
  // and keeps at least 4, so only 1 of the 3 goes. The next call therefore removes 0, and adding 3
  // gives 7.
  EXPECT_EQ(cbrmbufs(3), 1);
  EXPECT_EQ(cbbufcnt(), 4);
  EXPECT_EQ(cbrmbufs(1), 0);
  EXPECT_EQ(cbaddbufs(3), 3);
  EXPECT_EQ(cbfcncode, CB_FCN_CBADDBUFS);
  EXPECT_EQ(cbbufcnt(), 7);
}

TEST_F(FrameTest, ExitClosesEveryHandle) {
  std::string p = put("x.ndx", image_tree(512, {{"a", 1}}, 4));
  Tree* t1 = cbopen(p.c_str(), nullptr);
  Tree* t2 = cbcreate((dir / "y.ndx").c_str(), nullptr, 0);
  ASSERT_TRUE(t1 && t2);
  EXPECT_EQ(cbexit(), 1);
  expect_codes(CB_FCN_CBCLOSE, 0, 0);  // the last close names itself
  EXPECT_EQ(cbbufsize(), 0);
  EXPECT_EQ(cbbufcnt(), 0);
  Item item;
  for (Tree* t : {t1, t2}) {
    // The pointers are only passed back in, never dereferenced here, since cbexit has already
    // closed both handles.
    EXPECT_EQ(cbhead(t, &item), -1);
    expect_codes(CB_FCN_CBHEAD, CB_CON_VALIDATE, CB_ERR_BAD_TREE);
    EXPECT_EQ(cbclose(t), -1);
    expect_codes(CB_FCN_CBCLOSE, CB_CON_VALIDATE, CB_ERR_BAD_TREE);
  }
  // Starts afresh.
  ASSERT_EQ(cbinit(0, 0), 1);
  // With no handle left to close, cbexit's own function number stays in place, unlike in the exit
  // above.
  EXPECT_EQ(cbexit(), 1);
  expect_codes(CB_FCN_CBEXIT, 0, 0);
}

TEST_F(FrameTest, FlushWritesControlRecordAfterBlocks) {
  std::string p = put("f.ndx", image_tree(512, {{"a", 1}}, 4));
  Tree* t = cbopen(p.c_str(), nullptr);
  ASSERT_NE(t, nullptr);
  t->ctl->depth = 9;  // stands for a change made by insertion
  uint8_t* leaf = get_blk(t->ctl->pool_file, 1);
  ASSERT_NE(leaf, nullptr);
  // Byte 100 lies in the leaf's free space: the header and one entry end at byte 24, and the
  // one-byte key sits at 511. The tree therefore stays valid.
  leaf[100] = 'z';
  // FLUSH_LATER leaves the change in the buffer, so the 'z' found on disk below is there because
  // of cbflush.
  ASSERT_EQ(put_blk(t->ctl->pool_file, leaf, FLUSH_LATER), 1);
  EXPECT_EQ(cbflush(t), 1);
  expect_codes(CB_FCN_CBFLUSH, 0, 0);
  std::string disk = read_file(p);
  EXPECT_EQ(le16(reinterpret_cast<const uint8_t*>(disk.data()) + CTL_DEPTH), 9);
  EXPECT_EQ(disk[512 + 100], 'z');
  // Still a valid control record.
  EXPECT_EQ(cbclose(t), 1);
  // The parity covers the depth word, so this open succeeds only if the parity was recomputed for
  // depth 9.
  EXPECT_NE(t = cbopen(p.c_str(), nullptr), nullptr);
  EXPECT_EQ(t->ctl->depth, 9);
}

TEST_F(FrameTest, StatusLine) {
  // 26, 50 and 22 still have texts, while one more of each, or -1, gets the "Unknown" wording
  // instead of reading outside the message tables.
  const struct {
    int16_t fcn, con, err;
    const char* out;
  } cases[] = {
      {6, 7, 12, "context: reading control record, function: cbopen\ncontrol record parity error\n"},
      {0, 0, 0, "context: no context set, function: no function set\nno error\n"},
      {26, 50, 22,
       "context: positioning to mark in index, function: cbblksize\nno mark in index\n"},
      {27, 51, 23,
       "context: Unknown cbt context number, function: Unknown cbt function number\n"
       "Unknown cbt error number\n"},
      {-1, -1, -1,
       "context: Unknown cbt context number, function: Unknown cbt function number\n"
       "Unknown cbt error number\n"},
  };
  for (const auto& c : cases) {
    cbfcncode = c.fcn;
    cbconcode = c.con;
    cberrcode = c.err;
    testing::internal::CaptureStdout();
    cbprterr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    // Printing must leave the codes alone, so that a caller can still test them afterwards.
    expect_codes(c.fcn, c.con, c.err);
  }
  // Spot checks inside the tables, where an entry added or dropped would shift the later texts.
  // The match is exact, spelling included.
  EXPECT_STREQ(cbconmsg(42), "re-syncronizing parent and child nodes");
  EXPECT_STREQ(cbconmsg(23), "getting unused or new empty block");
  EXPECT_STREQ(cberrmsg(16), "invalid block or index cursor");
  EXPECT_STREQ(cberrmsg(20), "node in tree is corrupted");
  EXPECT_STREQ(cbfcnmsg(14), "cbinsert");
  EXPECT_STREQ(cbfcnmsg(21), "cbbufcnt");
}

}  // namespace
