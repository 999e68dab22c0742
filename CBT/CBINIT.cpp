// Starting the library: its one buffer pool, and changing the pool's size.
#include "CBT/cbt_internal.h"

// Null means the library is not started: cbinit refuses to run while it is set, and cbexit resets
// it.
Pool* B_cbtpool = nullptr;
int16_t B_bufsize = 0;
int16_t B_bufcnt = 0;

namespace {
constexpr int16_t kDefaultCount = 5;
constexpr int16_t kDefaultSize = 512;
constexpr int16_t kMinCount = 4;  // a node, its parent and two siblings
constexpr int16_t kMinSize = 26;  // the control record
}  // namespace

void B_clearbufs() {
  B_bufsize = 0;
  B_bufcnt = 0;
}

// Zero asks for the default, and this is settled before the minimums apply: count 0 becomes 5,
// while count 2 or a negative one becomes 4. A size below 26 becomes 512, not 26.
int cbinit(int16_t count, int16_t size) {
  cbfcncode = CB_FCN_CBINIT;
  if (B_cbtpool) {
    B_fail(CB_ERR_POOL, CB_CON_ALLOC_POOL);
    return -1;
  }
  if (count == 0) count = kDefaultCount;
  if (size == 0) size = kDefaultSize;
  if (count < kMinCount) count = kMinCount;
  if (size < kMinSize) size = kDefaultSize;
  Pool* pool = mk_pool(size, count);
  if (!pool) {
    B_fail(CB_ERR_MEMORY, CB_CON_ALLOC_POOL);
    return -1;
  }
  B_cbtpool = pool;
  B_bufsize = size;
  B_bufcnt = count;
  return 1;
}

// Overwrites cbfcncode, so a library function that calls it must set its own code again, as
// cbcreate does.
int16_t cbbufsize() {
  cbfcncode = CB_FCN_CBBUFSIZE;
  return B_bufsize;
}

int16_t cbbufcnt() {
  cbfcncode = CB_FCN_CBBUFCNT;
  return B_bufcnt;
}

int16_t cbaddbufs(int16_t n) {
  cbfcncode = CB_FCN_CBADDBUFS;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_ALLOC_POOL);
    return 0;
  }
  if (n <= 0) return 0;
  // Keeps the total within int16_t: with 32760 buffers, a request for 100 is cut to 7.
  if (n > INT16_MAX - B_bufcnt) n = int16_t(INT16_MAX - B_bufcnt);
  int added = expand_pool(B_cbtpool, n);
  // A partial growth still counts: the error is set, but the buffers gained are added and
  // returned.
  if (added < n) B_fail(CB_ERR_MEMORY, CB_CON_ALLOC_POOL);
  B_bufcnt = int16_t(B_bufcnt + added);
  return int16_t(added);
}

int16_t cbrmbufs(int16_t n) {
  cbfcncode = CB_FCN_CBRMBUFS;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_ALLOC_POOL);
    return 0;
  }
  // Cuts the request so that four buffers remain: with 10 buffers, n = 8 becomes 6. At the minimum
  // n becomes 0 and nothing is removed.
  if (B_bufcnt - n < kMinCount) n = int16_t(B_bufcnt - kMinCount);
  if (n <= 0) return 0;
  int removed = shrink_pool(B_cbtpool, n);
  B_bufcnt = int16_t(B_bufcnt - removed);
  return int16_t(removed);
}

int cbgrowbufs(int32_t limit) {
  cbfcncode = CB_FCN_CBADDBUFS;  // no number of its own: it adds buffers
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_ALLOC_POOL);
    return -1;
  }
  grow_pool_to(B_cbtpool, limit > 0 ? int(limit) : 0);
  return 1;
}
