// Buffer pool: reuse order, pins, write-back, failures.
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

#include "platform/dos_file.h"
#include "tests/cbt/cbt_fixture.h"

namespace {

constexpr int kBlk = 64;

// A file of blocks 0..n-1 of 64 bytes, block k filled with the byte 'a' + k
// after its first word (block 0 starts with the block size).
std::string blocks_file(int n) {
  std::string f;
  for (int k = 0; k < n; k++) f += std::string(kBlk, char('a' + k));
  f[0] = char(kBlk);
  f[1] = 0;
  return f;
}

class PoolTest : public testing::Test {
 protected:
  void SetUp() override {
    pool = mk_pool(512, 4);
    ASSERT_NE(pool, nullptr);
    path = dir / "blocks.ndx";
    write_file(path, blocks_file(8));
    pf = open_blks(path.c_str(), pool);
    ASSERT_NE(pf, nullptr);
  }
  void TearDown() override {
    if (pf) close_blks(pf);
    if (pool) free_pool(pool);
  }
  const Buf_Hdr* hdr(const uint8_t* p) { return find_buf(pool, p); }
  // The file opened again with blocks 0..n-1, for a pool that will grow.
  void reopen_with(int n, int32_t grow_limit) {
    close_blks(pf);
    write_file(path, blocks_file(n));
    pf = open_blks(path.c_str(), pool);
    ASSERT_NE(pf, nullptr);
    grow_pool_to(pool, grow_limit);
  }
  uint8_t* fetch(Blk_Nbr n) {
    uint8_t* p = get_blk(pf, n);
    EXPECT_NE(p, nullptr) << "block " << n;
    return p;
  }
  uint8_t* touch(Blk_Nbr n) {  // get and give back at once
    uint8_t* p = fetch(n);
    EXPECT_EQ(rlse_blk(pf, p), 1);
    return p;
  }
  TempDir dir;
  std::string path;
  Pool* pool = nullptr;
  Pool_File* pf = nullptr;
};

TEST_F(PoolTest, ReusesLeastRecentlyUsedBuffer) {
  struct Case {
    const char* name;
    std::vector<Blk_Nbr> gets;        // blocks got and given back in order
    std::map<size_t, size_t> same;    // get i lands in the buffer of get j
  };
  const Case cases[] = {
      {"fifth block takes the first's buffer, first comes back in the second's",
       {1, 2, 3, 4, 5, 1},
       {{4, 0}, {5, 1}}},
      {"touching 2 again keeps 1 least recently used, 3 next",
       {1, 2, 3, 4, 2, 5, 1},
       {{4, 1}, {5, 0}, {6, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<uint8_t*> ptrs;
    for (Blk_Nbr n : c.gets) ptrs.push_back(touch(n));
    for (auto [i, j] : c.same) EXPECT_EQ(ptrs[i], ptrs[j]) << "get " << i;
    // The block read is always the block asked for.
    EXPECT_EQ(ptrs.back()[5], 'a' + c.gets.back());
  }
}

TEST_F(PoolTest, PinnedBuffersAreNeverReused) {
  uint8_t* p[4];
  for (int i = 0; i < 4; i++) p[i] = fetch(i + 1);
  EXPECT_EQ(get_blk(pf, 5), nullptr);
  EXPECT_EQ(bufpool_err, BP_NO_BUFFER);
  EXPECT_EQ(shrink_pool(pool, 4), 0);
  // A cached block is still handed out, pinned twice.
  uint8_t* again = get_blk(pf, 2);
  EXPECT_EQ(again, p[1]);
  EXPECT_EQ(hdr(again)->pin_cnt, 2);
  EXPECT_EQ(rlse_blk(pf, again), 1);
  EXPECT_EQ(hdr(again)->pin_cnt, 1);
  for (auto* q : p) EXPECT_EQ(rlse_blk(pf, q), 1);
  EXPECT_EQ(hdr(again)->pin_cnt, 0);
  // Giving back a block that is not lent out is refused.
  EXPECT_EQ(rlse_blk(pf, again), -1);
  EXPECT_EQ(hdr(again)->pin_cnt, 0);
}

TEST_F(PoolTest, FailedReadLeavesBufferEmptyAndUnpinned) {
  EXPECT_EQ(get_blk(pf, 8), nullptr);  // one past the end of the file
  EXPECT_EQ(bufpool_err, BP_DISK);
  EXPECT_EQ(get_blk(pf, -1), nullptr);
  for (const Buf_Hdr* b = pool->head; b; b = b->next) {
    EXPECT_EQ(b->pin_cnt, 0);
    EXPECT_EQ(b->blk, -1);
  }
  for (int n = 1; n <= 4; n++) fetch(n);  // all four buffers still usable
}

TEST_F(PoolTest, PutModesAndWriteBackOnReuseForAnotherFile) {
  uint8_t* p = fetch(3);
  p[10] = 'X';
  ASSERT_EQ(put_blk(pf, p, FLUSH_LATER), 1);
  EXPECT_EQ(read_file(path)[3 * kBlk + 10], 'd');  // deferred
  EXPECT_EQ(hdr(p)->dirty, 1);

  uint8_t* q = fetch(4);
  q[10] = 'Y';
  ASSERT_EQ(put_blk(pf, q, FLUSH_NOW), 1);
  EXPECT_EQ(read_file(path)[4 * kBlk + 10], 'Y');
  EXPECT_EQ(hdr(q)->dirty, 0);

  // Blocks of a second file push block 3 out: it reaches its own file.
  std::string other = dir / "other.ndx";
  write_file(other, blocks_file(6));
  Pool_File* pf2 = open_blks(other.c_str(), pool);
  ASSERT_NE(pf2, nullptr);
  for (int n = 1; n <= 4; n++) ASSERT_EQ(rlse_blk(pf2, get_blk(pf2, n)), 1);
  std::string mine = read_file(path), theirs = read_file(other);
  EXPECT_EQ(mine[3 * kBlk + 10], 'X');
  EXPECT_EQ(theirs, blocks_file(6));
  EXPECT_EQ(close_blks(pf2), 1);
}

TEST_F(PoolTest, OpenRefusesBadBlockSizes) {
  const struct {
    const char* name;
    uint16_t word;
  } cases[] = {{"above the buffer size", 513}, {"below 33", 32}, {"negative", 0xFFFF}, {"zero", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = blocks_file(2);
    f[0] = char(c.word & 0xFF);
    f[1] = char(c.word >> 8);
    std::string p = dir / "bad.ndx";
    write_file(p, f);
    EXPECT_EQ(open_blks(p.c_str(), pool), nullptr);
    EXPECT_EQ(bufpool_err, BP_BLKSIZE);
  }
  EXPECT_EQ(open_blks((dir / "missing.ndx").c_str(), pool), nullptr);
  EXPECT_EQ(bufpool_err, BP_DISK);
  write_file(dir / "short.ndx", "\x40");
  EXPECT_EQ(open_blks((dir / "short.ndx").c_str(), pool), nullptr);
  EXPECT_EQ(bufpool_err, BP_DISK);
}

TEST_F(PoolTest, CloseWithPinnedBlockOrphansItForGood) {
  uint8_t* pinned = fetch(2);
  touch(3);
  int old_fd = pf->fd;
  EXPECT_EQ(close_blks(pf), -1);
  EXPECT_EQ(bufpool_err, BP_PINNED);
  Pool_File* stale = pf;
  pf = nullptr;
  for (const Buf_Hdr* b = pool->head; b; b = b->next) EXPECT_EQ(b->file_id, 0u);

  // A new file very likely gets the same descriptor; its block 2 must be
  // read from it, not found in the orphaned buffer.
  std::string other = dir / "other.ndx";
  std::string bytes = blocks_file(4);
  bytes[2 * kBlk + 5] = 'Q';
  write_file(other, bytes);
  pf = open_blks(other.c_str(), pool);
  ASSERT_NE(pf, nullptr);
  if (pf->fd != old_fd) GTEST_LOG_(INFO) << "descriptor not reused; identity still checked";
  uint8_t* fresh = fetch(2);
  EXPECT_NE(fresh, pinned);
  EXPECT_EQ(fresh[5], 'Q');
  EXPECT_EQ(rlse_blk(pf, fresh), 1);
  // The late give-back of the orphan unpins it without touching any file.
  EXPECT_EQ(put_blk(stale, pinned, FLUSH_NOW), -1);
  EXPECT_EQ(hdr(pinned)->pin_cnt, 0);
  EXPECT_EQ(read_file(other), bytes);
}

// Replaces the file's descriptor by a read-only one on the same file, so
// that writes fail and reads still work.
void make_read_only(const std::string& path, int fd) {
  int ro = dos_open(path, O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_EQ(dup2(ro, fd), fd);
  dos_close(ro);
}
void make_writable(const std::string& path, int fd) {
  int rw = dos_open(path, O_RDWR);
  ASSERT_GE(rw, 0);
  ASSERT_EQ(dup2(rw, fd), fd);
  dos_close(rw);
}

TEST_F(PoolTest, FailedWritesKeepTheChange) {
  uint8_t* p = fetch(1);
  p[20] = 'Z';
  ASSERT_EQ(put_blk(pf, p, FLUSH_LATER), 1);
  make_read_only(path, pf->fd);

  // Reuse skips the buffer it cannot write; it stays dirty and cached.
  for (int n = 2; n <= 4; n++) touch(n);
  uint8_t* q = fetch(5);
  EXPECT_EQ(bufpool_err, BP_DISK);
  EXPECT_NE(q, p);
  EXPECT_EQ(hdr(p)->blk, 1);
  EXPECT_EQ(hdr(p)->dirty, 1);
  // A failed write-through unpins the block and keeps it dirty.
  q[20] = 'W';
  EXPECT_EQ(put_blk(pf, q, FLUSH_NOW), -1);
  EXPECT_EQ(hdr(q)->pin_cnt, 0);
  EXPECT_EQ(hdr(q)->dirty, 1);
  EXPECT_EQ(flush_blks(pf), -1);

  make_writable(path, pf->fd);
  EXPECT_EQ(flush_blks(pf), 1);
  std::string disk = read_file(path);
  EXPECT_EQ(disk[1 * kBlk + 20], 'Z');
  EXPECT_EQ(disk[5 * kBlk + 20], 'W');
}

TEST_F(PoolTest, GrowsAndShrinks) {
  EXPECT_EQ(expand_pool(pool, 2), 2);
  uint8_t* p = fetch(1);
  EXPECT_EQ(shrink_pool(pool, 10), 5);  // the pinned one stays
  EXPECT_EQ(pool->head, pool->tail);
  EXPECT_EQ(pool->head->data, p);
  EXPECT_EQ(rlse_blk(pf, p), 1);
}

TEST_F(PoolTest, EmptyBlockIsZeroedAndPinned) {
  touch(2);
  uint8_t* p = empty_blk(pf, 2);  // takes over the cached copy
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), kBlk), std::string(kBlk, '\0'));
  EXPECT_EQ(hdr(p)->pin_cnt, 1);
  int copies = 0;
  for (const Buf_Hdr* b = pool->head; b; b = b->next) copies += b->blk == 2;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(put_blk(pf, p, FLUSH_NOW), 1);
  EXPECT_EQ(read_file(path).substr(2 * kBlk, kBlk), std::string(kBlk, '\0'));
}

// A pool with a grow limit adds buffers instead of giving up a block it
// holds, doubling, never past the limit; then it reuses in LRU order.
TEST_F(PoolTest, GrowingPoolHoldsBlocksUpToItsLimit) {
  reopen_with(40, 24);
  std::set<uint8_t*> distinct;
  std::vector<uint8_t*> ptrs;
  for (int n = 1; n <= 24; n++) {
    ptrs.push_back(touch(n));
    distinct.insert(ptrs.back());
    EXPECT_EQ(ptrs.back()[5], 'a' + n);
  }
  EXPECT_EQ(pool->count, 24);
  EXPECT_EQ(distinct.size(), 24u);
  for (int n = 1; n <= 24; n++) EXPECT_EQ(touch(n), ptrs[size_t(n - 1)]) << "block " << n << " still held";
  uint8_t* past = touch(25);
  EXPECT_EQ(past, ptrs[0]);  // block 1 is the least recently used
  EXPECT_EQ(past[5], 'a' + 25);
  EXPECT_EQ(pool->count, 24);
  // Removed buffers are gone for good; the pool grows again as it needs.
  EXPECT_EQ(shrink_pool(pool, 20), 20);
  EXPECT_EQ(pool->count, 4);
  for (int n = 30; n <= 33; n++) EXPECT_EQ(touch(n)[5], 'a' + n);
}

// A read in place that stands for a get and a give-back (touch_buf) leaves
// the buffers in the order they would: once the pool stops growing, the
// block given up is the one those uses leave least recently used.
TEST_F(PoolTest, ReadInPlaceKeepsTheOrderOfAGetAndGiveBack) {
  reopen_with(12, 8);
  std::vector<uint8_t*> ptrs;
  for (int n = 1; n <= 7; n++) ptrs.push_back(touch(n));
  ASSERT_EQ(pool->count, 8);
  ASSERT_TRUE(pool_can_grow(pool));
  const Buf_Hdr* one = peek_buf(pf, 1);
  ASSERT_NE(one, nullptr);
  touch_buf(pool, one);
  touch(8);  // the last buffer never used: the pool is full
  ASSERT_FALSE(pool_can_grow(pool));
  EXPECT_EQ(touch(9), ptrs[1]);  // block 2's buffer, not block 1's
  EXPECT_EQ(touch(1), ptrs[0]) << "block 1 still held";
}

// A flush writes in block order, consecutive blocks together; a write that
// fails leaves every block of it dirty, and the next flush writes them.

// Blocks far apart in a large file are found again while held and read
// afresh once given up; the pool's table of them never keeps more parts
// than it has buffers, however much of the file has been read.
TEST_F(PoolTest, BlocksAcrossALargeFileAreFoundWhileHeld) {
  close_blks(pf);
  constexpr int kBlocks = 5000;
  write_file(path, blocks_file(kBlocks));
  pf = open_blks(path.c_str(), pool);
  ASSERT_NE(pf, nullptr);
  auto parts_held = [&] {
    int n = 0;
    for (const auto& c : pf->ref_chunks) n += c != nullptr;
    return n;
  };
  const Blk_Nbr far[] = {1023, 1024, 2047, 4999};
  std::vector<uint8_t*> ptrs;
  for (Blk_Nbr n : far) ptrs.push_back(touch(n));
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(touch(far[i]), ptrs[i]) << "block " << far[i] << " still held";
    EXPECT_EQ(ptrs[i][5], uint8_t('a' + far[i]));
  }
  for (Blk_Nbr n = 1; n < kBlocks; n += 7) {
    EXPECT_EQ(touch(n)[5], uint8_t('a' + n)) << "block " << n;
    ASSERT_LE(parts_held(), pool->count);
  }
  EXPECT_EQ(touch(1024)[5], uint8_t('a' + 1024));
}
TEST_F(PoolTest, FlushWritesRunsAndKeepsFailedOnesDirty) {
  const Blk_Nbr changed[] = {6, 3, 2, 4};  // runs 2..4 and 6
  std::vector<uint8_t*> ptrs;
  for (Blk_Nbr n : changed) {
    uint8_t* p = fetch(n);
    p[9] = char('A' + n);
    ASSERT_EQ(put_blk(pf, p, FLUSH_LATER), 1);
    ptrs.push_back(p);
  }
  make_read_only(path, pf->fd);
  EXPECT_EQ(flush_blks(pf), -1);
  EXPECT_EQ(bufpool_err, BP_DISK);
  for (uint8_t* p : ptrs) EXPECT_EQ(hdr(p)->dirty, 1);
  EXPECT_EQ(read_file(path), blocks_file(8));

  make_writable(path, pf->fd);
  EXPECT_EQ(flush_blks(pf), 1);
  std::string want = blocks_file(8);
  for (Blk_Nbr n : changed) want[size_t(n) * kBlk + 9] = char('A' + n);
  EXPECT_EQ(read_file(path), want);
  for (uint8_t* p : ptrs) EXPECT_EQ(hdr(p)->dirty, 0);
}

// The mark a caller sets after checking a block lasts while the bytes are
// its holders' own: given back with or without change, held twice. Only new
// bytes from the file clear it.
TEST_F(PoolTest, VetMarkLastsUntilTheBytesComeFromTheFile) {
  Buf_Hdr* b = get_buf(pf, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(buf_vetted(b), 0);
  vet_buf(b);
  EXPECT_EQ(buf_vetted(b), 1);
  uint8_t* again = fetch(2);
  EXPECT_EQ(again, b->data);
  EXPECT_EQ(buf_vetted(b), 1);  // held twice
  ASSERT_EQ(rlse_blk(pf, again), 1);
  ASSERT_EQ(put_blk(pf, b->data, FLUSH_LATER), 1);  // changed
  ASSERT_EQ(get_buf(pf, 2), b);
  EXPECT_EQ(buf_vetted(b), 1);
  ASSERT_EQ(rlse_blk(pf, b->data), 1);
  for (int n = 3; n <= 6; n++) touch(n);  // block 2 leaves the pool
  b = get_buf(pf, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(buf_vetted(b), 0);
  ASSERT_EQ(rlse_blk(pf, b->data), 1);
}

TEST_F(PoolTest, StaleHandlesAreRefused) {
  Pool_File bogus;
  EXPECT_EQ(get_blk(&bogus, 1), nullptr);
  EXPECT_EQ(bufpool_err, BP_BAD_FILE);
  EXPECT_EQ(close_blks(&bogus), -1);
  Pool other;
  EXPECT_EQ(expand_pool(&other, 1), 0);
  EXPECT_EQ(bufpool_err, BP_BAD_POOL);
  EXPECT_EQ(free_pool(&other), -1);
}

}  // namespace
