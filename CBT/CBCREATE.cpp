// Creating an index file: the block size word, then a fresh control block.
#include <fcntl.h>

#include "CBT/cbt_internal.h"
#include "platform/dos_file.h"

namespace {
constexpr int16_t kDefaultBlksize = 512;

// Creates or truncates the file and writes the two bytes of the block size.
int16_t write_size_word(const char* path, int16_t blksize) {
  int fd = dos_open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return CB_ERR_CREATE;
  uint8_t word[2];
  put_le16(word, uint16_t(blksize));
  bool ok = dos_write(fd, word, 2) == 2;
  bool closed = dos_close(fd) == 0;
  return ok && closed ? int16_t(CB_ERR_NONE) : int16_t(CB_ERR_PUT_BLK);
}
}  // namespace

Tree* cbcreate(const char* path, Cb_Cmp cmp, int16_t blksize) {
  cbfcncode = CB_FCN_CBCREATE;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!cmp) cmp = cbkeycmp;
  if (blksize == 0) blksize = kDefaultBlksize;
  if (blksize < MIN_BLKSIZE) blksize = MIN_BLKSIZE;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_CREATE);
    return nullptr;
  }
  int16_t bufsize = cbbufsize();
  cbfcncode = CB_FCN_CBCREATE;
  if (blksize > bufsize) {
    B_fail(CB_ERR_BLKSIZE, CB_CON_MAKE_CTL);
    return nullptr;
  }
  // Truncating a file that other handles have open would pull the tree away
  // under them.
  Ctl_Rec* open = B_ctlfind(path);
  if (open && open->open_cnt > 0) {
    B_fail(CB_ERR_CREATE, CB_CON_CREATE);
    return nullptr;
  }
  Tree* tree = B_new_handle(path, cmp);
  if (!tree) return nullptr;
  Ctl_Rec* ctl = tree->ctl;
  int16_t err = write_size_word(path, blksize);
  if (err != CB_ERR_NONE) {
    B_drop_handle(tree, ctl);
    B_fail(err, CB_CON_CREATE);
    return nullptr;
  }
  ctl->pool_file = open_blks(path, B_cbtpool);
  if (!ctl->pool_file) {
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
