// Creating an index file: the block size word, then a fresh control block.
// The file is opened once (cbcreate) or is the caller's (cbcreate_fd): the
// pool writes through the descriptor that made it, never through the name
// again.
#include <fcntl.h>

#include "CBT/cbt_internal.h"
#include "platform/dos_file.h"

namespace {
constexpr int16_t kDefaultBlksize = 512;

// The checks made before the file is touched, with the defaults applied to
// *cmp and *blksize: 1, or -1 after B_fail.
int may_create(const char* name, Cb_Cmp* cmp, int16_t* blksize) {
  cbfcncode = CB_FCN_CBCREATE;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!*cmp) *cmp = cbkeycmp;
  if (*blksize == 0) *blksize = kDefaultBlksize;
  if (*blksize < MIN_BLKSIZE) *blksize = MIN_BLKSIZE;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_CREATE);
    return -1;
  }
  int16_t bufsize = cbbufsize();
  cbfcncode = CB_FCN_CBCREATE;
  if (*blksize > bufsize) {
    B_fail(CB_ERR_BLKSIZE, CB_CON_MAKE_CTL);
    return -1;
  }
  // Truncating a file that other handles have open would pull the tree away
  // under them.
  Ctl_Rec* open = B_ctlfind(name);
  if (open && open->open_cnt > 0) {
    B_fail(CB_ERR_CREATE, CB_CON_CREATE);
    return -1;
  }
  return 1;
}

// Writes a fresh index into fd, an empty file open for reading and writing
// (-1: it could not be made), which the pool file of the new handle `tree`
// takes over; on failure fd is closed and the handle dropped.
Tree* make_index(Tree* tree, int fd, int16_t blksize) {
  Ctl_Rec* ctl = tree->ctl;
  if (fd < 0) {
    B_drop_handle(tree, ctl);
    B_fail(CB_ERR_CREATE, CB_CON_CREATE);
    return nullptr;
  }
  uint8_t word[2];
  put_le16(word, uint16_t(blksize));
  if (dos_pwrite(fd, word, 2, 0) != 2) {
    dos_close(fd);
    B_drop_handle(tree, ctl);
    B_fail(CB_ERR_PUT_BLK, CB_CON_CREATE);
    return nullptr;
  }
  ctl->pool_file = open_blks_fd(fd, B_cbtpool);
  if (!ctl->pool_file) {
    dos_close(fd);
    B_drop_handle(tree, ctl);
    B_fail(CB_ERR_OPEN, CB_CON_OPEN);
    return nullptr;
  }
  if (B_ctlmake(ctl, blksize) != 1) {
    close_blks(ctl->pool_file);
    B_drop_handle(tree, ctl);
    return nullptr;
  }
  ctl->open_cnt++;
  return tree;
}
}  // namespace

Tree* cbcreate(const char* path, Cb_Cmp cmp, int16_t blksize) {
  if (may_create(path, &cmp, &blksize) != 1) return nullptr;
  Tree* tree = B_new_handle(path, cmp);
  if (!tree) return nullptr;
  return make_index(tree, dos_open(path, O_RDWR | O_CREAT | O_TRUNC, 0644), blksize);
}

Tree* cbcreate_fd(int fd, const char* name, Cb_Cmp cmp, int16_t blksize) {
  if (may_create(name, &cmp, &blksize) != 1) return nullptr;
  Tree* tree = B_new_handle(name, cmp);
  if (!tree) return nullptr;
  // The pool closes a descriptor of its own; the caller's stays open, and
  // with it whatever lock the caller holds on the file.
  int own = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own >= 0 && dos_ftruncate(own, 0) != 0) {
    dos_close(own);
    own = -1;
  }
  return make_index(tree, own, blksize);
}
