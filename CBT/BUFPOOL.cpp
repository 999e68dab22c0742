// The block buffer pool: equal-sized buffers shared by every open index
// file, reused in least-recently-used order; a set number of them, or as
// many as a grow limit allows (below). A caller pins a block
// with get_blk / empty_blk and unpins it with put_blk / rlse_blk; changed
// blocks are written when their buffer is reused, when their file is flushed
// or closed, and when the pool is freed.
//
// A cached block is identified by (file_id, blk). file_id is unique per
// open_blks, so a buffer left pinned when its file was closed can never be
// taken for a block of a later file that got the same handle number.
//
// Lookups cost the same however many buffers there are: each open file
// keeps a table from block number to buffer (parts of it made while they
// hold a block, so it never outgrows the pool), and the slab a data pointer
// lies in finds its header. The reuse order is the LRU list alone. A pool
// given a grow limit (grow_pool_to) adds buffers instead of reusing one that
// holds a block, up to that limit; past it, it reuses in LRU order as any
// pool.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CBT/cbt_internal.h"
#include "platform/dos_file.h"
#include "platform/fault.h"

int16_t bufpool_err = 0;

namespace {

Pool* pool_list = nullptr;
Pool_File* file_list = nullptr;
uint32_t last_file_id = 0;

// ---- buffer list: head = least recently used, tail = most recently used ----

void link_first(Pool* pool, Buf_Hdr* buf) {
  buf->prev = nullptr;
  buf->next = pool->head;
  if (pool->head) pool->head->prev = buf;
  pool->head = buf;
  if (!pool->tail) pool->tail = buf;
}

void link_last(Pool* pool, Buf_Hdr* buf) {
  buf->next = nullptr;
  buf->prev = pool->tail;
  if (pool->tail) pool->tail->next = buf;
  pool->tail = buf;
  if (!pool->head) pool->head = buf;
}

void unlink_buf(Pool* pool, Buf_Hdr* buf) {
  if (buf->prev) buf->prev->next = buf->next;
  else pool->head = buf->next;
  if (buf->next) buf->next->prev = buf->prev;
  else pool->tail = buf->prev;
  buf->next = buf->prev = nullptr;
}

// A use makes buf the most recently used. While the pool gives up no block
// (pool_can_grow) the order decides nothing, so a use only stamps the
// buffer, and the list is put in stamp order (settle_lru) before it decides
// anything again: relinking on every use reached two other buffers' headers
// each time, cache misses in a large pool.
void use_buf(Pool* pool, Buf_Hdr* buf) {
  buf->used = ++pool->clock;
  // A buffer taken from the head (a fresh one, first used) still leaves it:
  // only buffers never used lie there, taken first.
  if (pool_can_grow(pool) && pool->head != buf) {
    pool->unsettled = true;
    return;
  }
  if (pool->tail == buf) return;
  unlink_buf(pool, buf);
  link_last(pool, buf);
}

// Merges two lists in stamp order (by next alone).
Buf_Hdr* merge_by_use(Buf_Hdr* a, Buf_Hdr* b) {
  Buf_Hdr head;
  Buf_Hdr* t = &head;
  while (a && b) {
    Buf_Hdr*& least = a->used <= b->used ? a : b;
    t->next = least;
    t = least;
    least = least->next;
  }
  t->next = a ? a : b;
  return head.next;
}

// Puts the list in the order the uses would have left it in: the buffers
// never used first, as they lie, then the others least recently used first,
// by their stamps (a merge sort of the list: no memory is needed).
void settle_lru(Pool* pool) {
  pool->unsettled = false;
  Buf_Hdr* fresh_end = nullptr;  // the last fresh buffer at the head
  Buf_Hdr* rest = pool->head;
  while (rest && rest->fresh) {
    fresh_end = rest;
    rest = rest->next;
  }
  if (!rest) return;
  // Bottom-up: runs of width 1, 2, 4, ... merged pairwise.
  size_t n = 0;
  for (Buf_Hdr* b = rest; b; b = b->next) n++;
  for (size_t width = 1; width < n; width *= 2) {
    Buf_Hdr head;
    Buf_Hdr* t = &head;
    Buf_Hdr* p = rest;
    while (p) {
      Buf_Hdr* a = p;
      for (size_t i = 1; i < width && p->next; i++) p = p->next;
      Buf_Hdr* b = p->next;
      p->next = nullptr;
      p = b;
      for (size_t i = 1; i < width && p && p->next; i++) p = p->next;
      Buf_Hdr* after = nullptr;
      if (p) {
        after = p->next;
        p->next = nullptr;
      }
      t->next = merge_by_use(a, b);
      while (t->next) t = t->next;
      p = after;
    }
    rest = head.next;
  }
  // The back links and the ends again.
  Buf_Hdr* prev = fresh_end;
  if (fresh_end) fresh_end->next = rest;
  else pool->head = rest;
  for (Buf_Hdr* b = rest; b; b = b->next) {
    b->prev = prev;
    prev = b;
  }
  pool->tail = prev;
  if constexpr (kCheckFastPaths) {
    bool in_order = true;
    for (const Buf_Hdr* b = rest; b && b->next; b = b->next) in_order = in_order && b->used <= b->next->used;
    B_check_same(in_order && !pool->tail->next, "the buffers put in the order of their uses are not in it");
  }
}

// The first 512 bytes of a block about to be searched, and its header: a
// search reads a few bytes from each of the block's cache lines in turn.
// Asked for at once, a block out of the caches arrives in the time of one line.
void prefetch_block(const Pool* pool, const Buf_Hdr* hdr, const uint8_t* data) {
  constexpr int kLine = 64, kAhead = 512;
  __builtin_prefetch(hdr);
  if (pool->bufsize < kAhead) return;  // small blocks: a line or two, nothing to gain
  for (int i = 0; i < kAhead; i += kLine) __builtin_prefetch(data + i);
}

// Block blk's place within its chunk of a file's table of held blocks.
constexpr size_t ref_index(Blk_Nbr blk) { return size_t(blk) & ((size_t(1) << BP_REF_SHIFT) - 1); }

// Block blk's entry in pf's table, or nullptr when its chunk was never made
// (then no buffer holds the block).
[[gnu::always_inline]] inline Blk_Ref* ref_of(const Pool_File* pf, Blk_Nbr blk) {
  const size_t chunk = size_t(blk) >> BP_REF_SHIFT;
  if (blk < 0 || chunk >= pf->ref_chunks.size() || !pf->ref_chunks[chunk]) return nullptr;
  return &pf->ref_chunks[chunk]->refs[ref_index(blk)];
}

// The entry of a block about to be read: one it holds is asked for from memory.
[[gnu::always_inline]] inline const Blk_Ref* ref_to_read(const Pool_File* pf, Blk_Nbr blk) {
  const Blk_Ref* r = ref_of(pf, blk);
  if (r && r->hdr) prefetch_block(pf->pool, r->hdr, r->data);
  return r;
}

[[gnu::always_inline]] inline Buf_Hdr* find_blk(const Pool_File* pf, Blk_Nbr blk) {
  const Blk_Ref* r = ref_to_read(pf, blk);
  return r ? r->hdr : nullptr;
}

// Block blk's entry in pf's table, its chunk made when first needed; nullptr
// when memory runs short (the block cannot be held). The entry stays valid
// until a buffer of the same chunk is emptied: bind it first.
Blk_Ref* make_ref(Pool_File* pf, Blk_Nbr blk) {
  if (blk < 0) return nullptr;
  const size_t chunk = size_t(blk) >> BP_REF_SHIFT;
  if (chunk >= pf->ref_chunks.size()) {
    try {
      pf->ref_chunks.resize(chunk + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  if (!pf->ref_chunks[chunk]) {
    pf->ref_chunks[chunk].reset(fault_new<Ref_Chunk>());
    if (!pf->ref_chunks[chunk]) return nullptr;
  }
  return &pf->ref_chunks[chunk]->refs[ref_index(blk)];
}

Pool_File* file_of(uint32_t id) {
  for (Pool_File* pf = file_list; pf; pf = pf->next)
    if (pf->id == id) return pf;
  return nullptr;
}

// buf takes block blk of pf, whose table entry (empty) is *ref.
void bind_buf(Buf_Hdr* buf, Pool_File* pf, Blk_Nbr blk, Blk_Ref* ref) {
  buf->fd = pf->fd;
  buf->file_id = pf->id;
  buf->blk = blk;
  buf->size = pf->blksize;
  buf->dirty = 0;
  buf->vetted = false;
  *ref = Blk_Ref{buf, buf->data};
  pf->ref_chunks[size_t(blk) >> BP_REF_SHIFT]->held++;
}

// pf's table forgets buf, which holds block blk; a chunk left empty goes.
void unbind_buf(Pool_File* pf, const Buf_Hdr* buf) {
  const size_t chunk = size_t(buf->blk) >> BP_REF_SHIFT;
  Blk_Ref* r = ref_of(pf, buf->blk);
  if (!r || r->hdr != buf) return;
  *r = Blk_Ref{};
  if (--pf->ref_chunks[chunk]->held == 0) pf->ref_chunks[chunk].reset();
}

void empty_buf(Buf_Hdr* buf) {
  if (buf->file_id != 0) {
    // Its file's table forgets it (a file already closed has none).
    if (Pool_File* pf = file_of(buf->file_id)) unbind_buf(pf, buf);
  }
  buf->fd = -1;
  buf->file_id = 0;
  buf->blk = -1;
  buf->dirty = 0;
  buf->vetted = false;
}

// Slab data comes zeroed from the system and stays untouched until a
// buffer is first used, so memory follows the blocks held. Slabs of 4 MiB
// and more (a pool holding the index of some 150,000 users or more) are
// mapped directly and asked for huge pages: a big index is then reached
// through few TLB entries, and a small one keeps its small pages.
constexpr size_t kHugeSlab = size_t(4) << 20;

uint8_t* alloc_zeroed(size_t n) {
  if (fault_alloc_hit()) return nullptr;
  if (n < kHugeSlab) return static_cast<uint8_t*>(std::calloc(n, 1));
  void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(p, n, MADV_HUGEPAGE);
#endif
  return static_cast<uint8_t*>(p);
}

void free_zeroed(uint8_t* data, size_t n) {
  if (n < kHugeSlab) std::free(data);
  else if (data) munmap(data, n);
}

void free_slab(const Pool* pool, Buf_Slab* slab) {
  free_zeroed(slab->data, size_t(slab->count) * size_t(pool->bufsize));
  delete[] slab->hdrs;
  delete slab;
}

Buf_Slab* slab_of(Pool* pool, const uint8_t* data) {
  const uintptr_t d = reinterpret_cast<uintptr_t>(data);
  for (Buf_Slab* s = pool->slabs; s; s = s->next) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(s->data);
    if (d >= base && d - base < size_t(s->count) * size_t(pool->bufsize)) return s;
  }
  return nullptr;
}

// Takes an unlinked buffer out of the pool for good; its slab is freed with
// the last of its buffers.
void retire_buf(Pool* pool, Buf_Hdr* buf) {
  buf->retired = true;
  for (Buf_Hdr*& r : pool->recent)
    if (r == buf) r = nullptr;
  pool->count--;
  Buf_Slab* slab = slab_of(pool, buf->data);
  if (slab && --slab->live == 0) {
    del_member(&pool->slabs, slab);
    free_slab(pool, slab);
  }
}

// Keeps the file's block count in step with what has been written.
void note_written(uint32_t file_id, Blk_Nbr blk) {
  for (Pool_File* pf = file_list; pf; pf = pf->next)
    if (pf->id == file_id && blk >= pf->nblks) pf->nblks = blk + 1;
}

int write_buf(Buf_Hdr* buf, int16_t size) {
  if (writeblk(buf->fd, buf->blk, size, buf->data) != 1) return -1;
  note_written(buf->file_id, buf->blk);
  buf->dirty = 0;
  return 1;
}

constexpr int kMinGrowth = 16;
// Most buffers one growth adds (32 MiB of 512-byte blocks): the headers of
// a slab are written when it is made, so a large pool overshoots what it
// holds by at most this many of them.
constexpr int kMaxGrowth = 64 * 1024;

// A pool allowed to grow adds buffers, doubling up to kMaxGrowth at a time,
// instead of giving up a block it holds; new buffers sit at the least
// recently used end.
void grow_if_full(Pool* pool) {
  if (!pool_can_grow(pool)) return;
  const Buf_Hdr* b = pool->head;
  while (b && b->pin_cnt > 0) b = b->next;
  if (b && b->blk == -1) return;  // an empty buffer is at hand
  const int step = std::min(std::max(pool->count, kMinGrowth), kMaxGrowth);
  expand_pool(pool, std::min(step, pool->grow_limit - pool->count));
}

// The least recently used unpinned buffer, written back if dirty and emptied.
// A buffer whose write fails stays dirty and cached; the walk goes on.
Buf_Hdr* lru_buf(Pool* pool, bool may_grow) {
  if (may_grow) grow_if_full(pool);
  // Without a buffer never used, the walk gives one up: in the true order.
  if (pool->unsettled && pool->fresh == 0) settle_lru(pool);
  bufpool_err = BP_OK;
  for (Buf_Hdr* b = pool->head; b; b = b->next) {
    if (b->pin_cnt > 0) continue;
    if (b->dirty && write_buf(b, b->size) != 1) {
      bufpool_err = BP_DISK;
      continue;
    }
    empty_buf(b);
    if (b->fresh) {
      b->fresh = false;
      pool->fresh--;
    }
    return b;
  }
  bufpool_err = BP_NO_BUFFER;
  return nullptr;
}

// The file last found open with its pool: a tree asks for its own file on
// every block, so the lists are walked only for another one. Forgotten
// whenever a file closes or a pool goes.
const Pool_File* file_seen_ok = nullptr;

// Checks a Pool_File and its pool, setting bufpool_err on failure.
bool file_ok(const Pool_File* pf) {
  if (pf == file_seen_ok && pf) {
    if constexpr (kCheckFastPaths)
      B_check_same(is_member(&file_list, pf) && is_member(&pool_list, static_cast<const Pool*>(pf->pool)),
                   "a file last found open is no longer open");
    return true;
  }
  if (!is_member(&file_list, pf)) {
    bufpool_err = BP_BAD_FILE;
    return false;
  }
  if (!is_member(&pool_list, static_cast<const Pool*>(pf->pool))) {
    bufpool_err = BP_BAD_POOL;
    return false;
  }
  file_seen_ok = pf;
  return true;
}

// A buffer whose file was closed while it was pinned is given back without
// any write: its file is gone.
void unpin_orphan(const uint8_t* data) {
  for (Pool* pool = pool_list; pool; pool = pool->next) {
    Buf_Hdr* buf = const_cast<Buf_Hdr*>(find_buf(pool, data));
    if (buf && buf->file_id == 0 && buf->pin_cnt > 0) buf->pin_cnt--;
  }
}

// The pinned buffer of pf that holds `data`.
Buf_Hdr* lent_buf(Pool_File* pf, const uint8_t* data) {
  Buf_Hdr* buf = const_cast<Buf_Hdr*>(find_buf(pf->pool, data));
  if (!buf || buf->file_id != pf->id || buf->pin_cnt <= 0) {
    unpin_orphan(data);
    bufpool_err = BP_BAD_FILE;
    return nullptr;
  }
  return buf;
}

// Remembers a buffer just lent: it is most often the next one given back.
void note_lent(Pool* pool, Buf_Hdr* buf) {
  pool->recent[pool->recent_next++ % 4] = buf;
}

}  // namespace

namespace {

// The buffer whose data is `data`, found from its slab.
const Buf_Hdr* slab_buf(const Pool* pool, const uint8_t* data) {
  Buf_Slab* slab = slab_of(const_cast<Pool*>(pool), data);
  if (!slab) return nullptr;
  const size_t off = size_t(data - slab->data), size = size_t(pool->bufsize);
  size_t i;
  if ((size & (size - 1)) == 0) {  // the usual 512: no division on every give-back
    if ((off & (size - 1)) != 0) return nullptr;
    i = off >> __builtin_ctz(unsigned(size));
  } else {
    if (off % size != 0) return nullptr;
    i = off / size;
  }
  const Buf_Hdr* b = &slab->hdrs[i];
  return b->retired ? nullptr : b;
}

}  // namespace

const Buf_Hdr* find_buf(const Pool* pool, const uint8_t* data) {
  if (!pool || !data) return nullptr;
  for (const Buf_Hdr* r : pool->recent) {
    if (r && r->data == data) {
      if constexpr (kCheckFastPaths)
        B_check_same(slab_buf(pool, data) == r, "a buffer lent of late is not the one its slab holds");
      return r;
    }
  }
  return slab_buf(pool, data);
}

int buf_vetted(const Buf_Hdr* buf) { return buf->vetted ? 1 : 0; }

void vet_buf(Buf_Hdr* buf) { buf->vetted = true; }

void grow_pool_to(Pool* pool, int limit) {
  if (is_member(&pool_list, pool)) pool->grow_limit = limit;
}

Blk_Nbr blk_count(const Pool_File* pf) { return pf ? pf->nblks : 0; }

Pool* mk_pool(int16_t bufsize, int16_t count) {
  bufpool_err = BP_OK;
  Pool* pool = fault_new<Pool>();
  if (!pool || bufsize <= 0) {
    delete pool;
    bufpool_err = BP_NO_MEMORY;
    return nullptr;
  }
  add_member(&pool_list, pool);
  pool->bufsize = bufsize;
  int made = expand_pool(pool, count);
  if (made < count) {
    shrink_pool(pool, made);
    del_member(&pool_list, pool);
    delete pool;
    bufpool_err = BP_NO_MEMORY;
    return nullptr;
  }
  return pool;
}

int expand_pool(Pool* pool, int count) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return 0;
  }
  bufpool_err = BP_OK;
  if (count <= 0) return 0;
  Buf_Slab* slab = fault_new<Buf_Slab>();
  Buf_Hdr* hdrs = slab ? fault_new_array<Buf_Hdr>(size_t(count)) : nullptr;
  uint8_t* data = hdrs ? alloc_zeroed(size_t(count) * size_t(pool->bufsize)) : nullptr;
  if (!data) {
    free_zeroed(data, size_t(count) * size_t(pool->bufsize));
    delete[] hdrs;
    delete slab;
    bufpool_err = BP_NO_MEMORY;
    return 0;
  }
  slab->hdrs = hdrs;
  slab->data = data;
  slab->count = slab->live = count;
  add_member(&pool->slabs, slab);
  for (int i = 0; i < count; i++) {
    hdrs[i].data = data + size_t(i) * size_t(pool->bufsize);
    hdrs[i].fresh = true;
    link_first(pool, &hdrs[i]);
  }
  pool->count += count;
  pool->fresh += count;
  return count;
}

int shrink_pool(Pool* pool, int count) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return 0;
  }
  int removed = 0;
  for (; removed < count; removed++) {
    Buf_Hdr* buf = lru_buf(pool, false);
    if (!buf) break;
    unlink_buf(pool, buf);
    retire_buf(pool, buf);
  }
  bufpool_err = BP_OK;
  return removed;
}

int free_pool(Pool* pool) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return -1;
  }
  bufpool_err = BP_OK;
  for (Buf_Hdr* b = pool->head; b; b = b->next)
    if (b->dirty && write_buf(b, b->size) != 1) bufpool_err = BP_DISK;
  while (Buf_Slab* slab = pool->slabs) {
    pool->slabs = slab->next;
    free_slab(pool, slab);
  }
  pool->head = pool->tail = nullptr;
  file_seen_ok = nullptr;
  del_member(&pool_list, pool);
  delete pool;
  return bufpool_err == BP_OK ? 1 : -1;
}

Pool_File* open_blks(const char* path, Pool* pool) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return nullptr;
  }
  int fd = dos_open(path, O_RDWR);
  if (fd < 0) {
    bufpool_err = BP_DISK;
    return nullptr;
  }
  Pool_File* pf = open_blks_fd(fd, pool);
  if (!pf) dos_close(fd);
  return pf;
}

Pool_File* open_blks_fd(int fd, Pool* pool) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return nullptr;
  }
  Pool_File* pf = fault_new<Pool_File>();
  if (!pf) {
    bufpool_err = BP_NO_MEMORY;
    return nullptr;
  }
  uint8_t word[2];
  if (readblk(fd, 0, 2, word) != 1) {
    delete pf;
    bufpool_err = BP_DISK;
    return nullptr;
  }
  // The block size is signed; one below the smallest block would make every
  // header reach past its block, so it is refused like an oversized one.
  int16_t blksize = les16(word);
  if (blksize > pool->bufsize || blksize < MIN_BLKSIZE) {
    delete pf;
    bufpool_err = BP_BLKSIZE;
    return nullptr;
  }
  off_t end = dos_lseek(fd, 0, SEEK_END);
  pf->fd = fd;
  pf->id = ++last_file_id;
  pf->pool = pool;
  pf->blksize = blksize;
  pf->nblks = end > 0 ? Blk_Nbr(end / blksize) : 0;
  add_member(&file_list, pf);
  bufpool_err = BP_OK;
  return pf;
}

int close_blks(Pool_File* pf) {
  if (!is_member(&file_list, pf)) {
    bufpool_err = BP_BAD_FILE;
    return -1;
  }
  int result = 1;
  int16_t err = BP_OK;
  if (flush_blks(pf) != 1) {
    result = -1;
    err = bufpool_err;
  }
  if (is_member(&pool_list, pf->pool)) {
    for (Buf_Hdr* b = pf->pool->head; b; b = b->next) {
      if (b->file_id != pf->id) continue;
      if (b->pin_cnt > 0) {
        // Still lent out: the block can no longer reach its file. Orphan the
        // buffer so it matches no later file; its holder's give-back unpins it.
        result = -1;
        err = BP_PINNED;
      }
      empty_buf(b);
    }
  }
  // A close can be the first to report that a write did not reach the disk.
  if (dos_close(pf->fd) != 0 && result == 1) {
    result = -1;
    err = BP_DISK;
  }
  file_seen_ok = nullptr;
  del_member(&file_list, pf);
  delete pf;
  bufpool_err = err;
  return result;
}

uint8_t* get_blk(Pool_File* pf, Blk_Nbr blk) {
  Buf_Hdr* buf = get_buf(pf, blk);
  return buf ? buf->data : nullptr;
}

Buf_Hdr* get_buf(Pool_File* pf, Blk_Nbr blk) {
  if (!file_ok(pf)) return nullptr;
  bufpool_err = BP_OK;
  Pool* pool = pf->pool;
  Buf_Hdr* buf = find_blk(pf, blk);
  if (!buf) {
    buf = lru_buf(pool, true);
    if (!buf) {
      bufpool_err = BP_NO_BUFFER;
      return nullptr;
    }
    if (readblk(pf->fd, blk, pf->blksize, buf->data) != 1) {
      bufpool_err = BP_DISK;
      return nullptr;
    }
    Blk_Ref* ref = make_ref(pf, blk);
    if (!ref) {
      bufpool_err = BP_NO_MEMORY;
      return nullptr;
    }
    bind_buf(buf, pf, blk, ref);
  }
  buf->pin_cnt++;
  use_buf(pool, buf);
  note_lent(pool, buf);
  return buf;
}

namespace {

// file_ok for a glance, which leaves the status alone.
bool file_ok_quietly(const Pool_File* pf) {
  const int16_t err = bufpool_err;
  const bool ok = file_ok(pf);
  bufpool_err = err;
  return ok;
}

}  // namespace

const Buf_Hdr* peek_buf(const Pool_File* pf, Blk_Nbr blk) {
  if (!file_ok_quietly(pf)) return nullptr;
  const Blk_Ref* r = ref_to_read(pf, blk);
  return r ? r->hdr : nullptr;
}

void prefetch_blk(const Pool_File* pf, Blk_Nbr blk) { ref_to_read(pf, blk); }

void touch_buf(Pool* pool, const Buf_Hdr* buf) { use_buf(pool, const_cast<Buf_Hdr*>(buf)); }

uint8_t* empty_blk(Pool_File* pf, Blk_Nbr blk) {
  if (!file_ok(pf)) return nullptr;
  Pool* pool = pf->pool;
  // Callers ask only for blocks that cannot be cached; should one be, its
  // buffer is taken over so that no block is ever held twice.
  Buf_Hdr* buf = find_blk(pf, blk);
  if (buf && buf->pin_cnt > 0) {
    bufpool_err = BP_NO_BUFFER;
    return nullptr;
  }
  if (buf) empty_buf(buf);
  else buf = lru_buf(pool, true);
  if (!buf) return nullptr;
  Blk_Ref* ref = make_ref(pf, blk);
  if (!ref) {
    bufpool_err = BP_NO_MEMORY;
    return nullptr;
  }
  buf->pin_cnt++;
  bind_buf(buf, pf, blk, ref);
  std::memset(buf->data, 0, size_t(pool->bufsize));
  use_buf(pool, buf);
  note_lent(pool, buf);
  bufpool_err = BP_OK;
  return buf->data;
}

int put_blk(Pool_File* pf, uint8_t* data, int flush) {
  if (!file_ok(pf)) {
    unpin_orphan(data);
    return -1;
  }
  Buf_Hdr* buf = lent_buf(pf, data);
  if (!buf) return -1;
  buf->pin_cnt--;
  if (flush == FLUSH_NOW) {
    if (write_buf(buf, pf->blksize) != 1) {
      // Keep the change: the next reuse or flush writes it again.
      buf->dirty = 1;
      use_buf(pf->pool, buf);
      bufpool_err = BP_DISK;
      return -1;
    }
  } else {
    buf->dirty = 1;
    // A new block held for later: the file holds it as far as walks go.
    if (buf->blk >= pf->nblks) pf->nblks = buf->blk + 1;
  }
  use_buf(pf->pool, buf);
  bufpool_err = BP_OK;
  return 1;
}

int rlse_blk(Pool_File* pf, uint8_t* data) {
  if (!file_ok(pf)) {
    unpin_orphan(data);
    return -1;
  }
  Buf_Hdr* buf = lent_buf(pf, data);
  if (!buf) return -1;
  buf->pin_cnt--;
  use_buf(pf->pool, buf);
  bufpool_err = BP_OK;
  return 1;
}

namespace {

constexpr int kRunBlocks = 128;  // most blocks one flush write carries

// Writes order[0..n) (dirty buffers of pf in ascending block order) as runs
// of consecutive blocks, each copied to `stage` and written at once; with no
// stage, one write per block. A run that fails stays dirty. 1 / -1.
int write_runs(Pool_File* pf, Buf_Hdr* const* order, int n, uint8_t* stage) {
  const size_t size = size_t(pf->blksize);
  int result = 1;
  for (int i = 0; i < n;) {
    int j = i + 1;
    if (stage)
      while (j < n && j - i < kRunBlocks && order[j]->blk == order[j - 1]->blk + 1) j++;
    bool ok;
    if (j - i == 1) {
      ok = write_buf(order[i], pf->blksize) == 1;
    } else {
      for (int k = i; k < j; k++) std::memcpy(stage + size_t(k - i) * size, order[k]->data, size);
      ok = writeblks(pf->fd, order[i]->blk, j - i, pf->blksize, stage) == 1;
      if (ok) {
        note_written(pf->id, order[j - 1]->blk);
        for (int k = i; k < j; k++) order[k]->dirty = 0;
      }
    }
    if (!ok) {
      bufpool_err = BP_DISK;
      result = -1;
    }
    i = j;
  }
  return result;
}

}  // namespace

// Dirty blocks go out in block order, consecutive ones in one write: the
// order they reach the file in does not matter to its readers, who see it
// only once it is complete. Without memory for the ordering they go out
// one by one, least recently used first.
int flush_blks(Pool_File* pf) {
  bufpool_err = BP_OK;
  if (!file_ok(pf)) return -1;
  int n = 0;
  for (const Buf_Hdr* b = pf->pool->head; b; b = b->next) n += b->file_id == pf->id && b->dirty;
  if (n == 0) return 1;
  Buf_Hdr** order = n > 1 ? fault_new_array<Buf_Hdr*>(size_t(n)) : nullptr;
  int result = 1;
  if (!order) {
    for (Buf_Hdr* b = pf->pool->head; b; b = b->next) {
      if (b->file_id != pf->id || !b->dirty) continue;
      if (write_buf(b, pf->blksize) != 1) {
        bufpool_err = BP_DISK;
        result = -1;
      }
    }
    return result;
  }
  int k = 0;
  for (Buf_Hdr* b = pf->pool->head; b; b = b->next)
    if (b->file_id == pf->id && b->dirty) order[k++] = b;
  std::sort(order, order + n, [](const Buf_Hdr* a, const Buf_Hdr* b) { return a->blk < b->blk; });
  uint8_t* stage = fault_new_array<uint8_t>(size_t(kRunBlocks) * size_t(pf->blksize));
  result = write_runs(pf, order, n, stage);
  delete[] stage;
  delete[] order;
  return result;
}
