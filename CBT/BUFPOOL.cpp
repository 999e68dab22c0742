// The block buffer pool: a fixed set of equal-sized buffers shared by every
// open index file, reused in least-recently-used order. A caller pins a block
// with get_blk / empty_blk and unpins it with put_blk / rlse_blk; changed
// blocks are written when their buffer is reused, when their file is flushed
// or closed, and when the pool is freed.
//
// A cached block is identified by (file_id, blk). file_id is unique per
// open_blks, so a buffer left pinned when its file was closed can never be
// taken for a block of a later file that got the same handle number.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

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

void use_buf(Pool* pool, Buf_Hdr* buf) {
  if (pool->tail == buf) return;
  unlink_buf(pool, buf);
  link_last(pool, buf);
}

Buf_Hdr* find_blk(Pool* pool, uint32_t file_id, Blk_Nbr blk) {
  for (Buf_Hdr* b = pool->tail; b; b = b->prev)
    if (b->file_id == file_id && b->blk == blk) return b;
  return nullptr;
}

void empty_buf(Buf_Hdr* buf) {
  buf->fd = -1;
  buf->file_id = 0;
  buf->blk = -1;
  buf->dirty = 0;
}

void free_buf(Buf_Hdr* buf) {
  delete[] buf->data;
  delete buf;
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

// The least recently used unpinned buffer, written back if dirty and emptied.
// A buffer whose write fails stays dirty and cached; the walk goes on.
Buf_Hdr* lru_buf(Pool* pool) {
  bufpool_err = BP_OK;
  for (Buf_Hdr* b = pool->head; b; b = b->next) {
    if (b->pin_cnt > 0) continue;
    if (b->dirty && write_buf(b, b->size) != 1) {
      bufpool_err = BP_DISK;
      continue;
    }
    empty_buf(b);
    return b;
  }
  bufpool_err = BP_NO_BUFFER;
  return nullptr;
}

// Checks a Pool_File and its pool, setting bufpool_err on failure.
bool file_ok(const Pool_File* pf) {
  if (!is_member(&file_list, pf)) {
    bufpool_err = BP_BAD_FILE;
    return false;
  }
  if (!is_member(&pool_list, static_cast<const Pool*>(pf->pool))) {
    bufpool_err = BP_BAD_POOL;
    return false;
  }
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

}  // namespace

const Buf_Hdr* find_buf(const Pool* pool, const uint8_t* data) {
  if (!pool || !data) return nullptr;
  for (const Buf_Hdr* b = pool->head; b; b = b->next)
    if (b->data == data) return b;
  return nullptr;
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
  int made = 0;
  for (; made < count; made++) {
    Buf_Hdr* buf = fault_new<Buf_Hdr>();
    uint8_t* data = buf ? fault_new_array<uint8_t>(size_t(pool->bufsize)) : nullptr;
    if (!data) {
      delete buf;
      bufpool_err = BP_NO_MEMORY;
      break;
    }
    std::memset(data, 0, size_t(pool->bufsize));
    buf->data = data;
    link_first(pool, buf);
  }
  return made;
}

int shrink_pool(Pool* pool, int count) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return 0;
  }
  int removed = 0;
  for (; removed < count; removed++) {
    Buf_Hdr* buf = lru_buf(pool);
    if (!buf) break;
    unlink_buf(pool, buf);
    free_buf(buf);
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
  Buf_Hdr* b = pool->head;
  while (b) {
    Buf_Hdr* next = b->next;
    if (b->dirty && write_buf(b, b->size) != 1) bufpool_err = BP_DISK;
    free_buf(b);
    b = next;
  }
  pool->head = pool->tail = nullptr;
  del_member(&pool_list, pool);
  delete pool;
  return bufpool_err == BP_OK ? 1 : -1;
}

Pool_File* open_blks(const char* path, Pool* pool) {
  if (!is_member(&pool_list, pool)) {
    bufpool_err = BP_BAD_POOL;
    return nullptr;
  }
  Pool_File* pf = fault_new<Pool_File>();
  if (!pf) {
    bufpool_err = BP_NO_MEMORY;
    return nullptr;
  }
  int fd = dos_open(path, O_RDWR);
  if (fd < 0) {
    delete pf;
    bufpool_err = BP_DISK;
    return nullptr;
  }
  uint8_t word[2];
  if (readblk(fd, 0, 2, word) != 1) {
    dos_close(fd);
    delete pf;
    bufpool_err = BP_DISK;
    return nullptr;
  }
  // The block size is signed; one below the smallest block would make every
  // header reach past its block, so it is refused like an oversized one.
  int16_t blksize = les16(word);
  if (blksize > pool->bufsize || blksize < MIN_BLKSIZE) {
    dos_close(fd);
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
      int16_t pins = b->pin_cnt;
      empty_buf(b);
      b->pin_cnt = pins;
    }
  }
  // A close can be the first to report that a write did not reach the disk.
  if (dos_close(pf->fd) != 0 && result == 1) {
    result = -1;
    err = BP_DISK;
  }
  del_member(&file_list, pf);
  delete pf;
  bufpool_err = err;
  return result;
}

uint8_t* get_blk(Pool_File* pf, Blk_Nbr blk) {
  if (!file_ok(pf)) return nullptr;
  bufpool_err = BP_OK;
  Pool* pool = pf->pool;
  Buf_Hdr* buf = find_blk(pool, pf->id, blk);
  if (!buf) {
    buf = lru_buf(pool);
    if (!buf) {
      bufpool_err = BP_NO_BUFFER;
      return nullptr;
    }
    if (readblk(pf->fd, blk, pf->blksize, buf->data) != 1) {
      bufpool_err = BP_DISK;
      return nullptr;
    }
    buf->fd = pf->fd;
    buf->file_id = pf->id;
    buf->blk = blk;
    buf->size = pf->blksize;
    buf->dirty = 0;
  }
  buf->pin_cnt++;
  use_buf(pool, buf);
  return buf->data;
}

uint8_t* empty_blk(Pool_File* pf, Blk_Nbr blk) {
  if (!file_ok(pf)) return nullptr;
  Pool* pool = pf->pool;
  // Callers ask only for blocks that cannot be cached; should one be, its
  // buffer is taken over so that no block is ever held twice.
  Buf_Hdr* buf = find_blk(pool, pf->id, blk);
  if (buf && buf->pin_cnt > 0) {
    bufpool_err = BP_NO_BUFFER;
    return nullptr;
  }
  if (!buf) buf = lru_buf(pool);
  if (!buf) return nullptr;
  buf->pin_cnt++;
  buf->fd = pf->fd;
  buf->file_id = pf->id;
  buf->blk = blk;
  buf->size = pf->blksize;
  buf->dirty = 0;
  std::memset(buf->data, 0, size_t(pool->bufsize));
  use_buf(pool, buf);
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

int flush_blks(Pool_File* pf) {
  bufpool_err = BP_OK;
  if (!file_ok(pf)) return -1;
  int result = 1;
  for (Buf_Hdr* b = pf->pool->head; b; b = b->next) {
    if (b->file_id != pf->id || !b->dirty) continue;
    if (write_buf(b, pf->blksize) != 1) {
      bufpool_err = BP_DISK;
      result = -1;
    }
  }
  return result;
}
