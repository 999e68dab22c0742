// Opening an index file. Handles on the same path string share one control
// record and one set of cached blocks.
#include <fcntl.h>

#include <cerrno>

#include "CBT/cbt_internal.h"
#include "platform/dos_file.h"

namespace {

// The pool's file for `path`: read-write as the library writes, or
// read-only under a shared lock. Null with cberrcode's cause.
Pool_File* open_pool_file(const char* path, bool read_only) {
  if (!read_only) return open_blks(path, B_cbtpool);
  const int fd = dos_open_locked(path, O_RDONLY, kDosLockShared);
  if (fd < 0) {
    cboserr = errno;
    bufpool_err = BP_DISK;
    return nullptr;
  }
  // What the open looked up on its way is no reason: a file too short to
  // hold a control record fails a read that sets none.
  errno = 0;
  Pool_File* pf = open_blks_fd(fd, B_cbtpool);
  if (!pf) dos_close(fd);
  return pf;
}

Tree* open_tree(const char* path, Cb_Cmp cmp, bool read_only) {
  cbfcncode = CB_FCN_CBOPEN;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  cboserr = 0;
  if (!cmp) cmp = cbkeycmp;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_OPEN);
    return nullptr;
  }
  Tree* tree = B_new_handle(path, cmp);
  if (!tree) return nullptr;
  Ctl_Rec* ctl = tree->ctl;
  if (ctl->open_cnt == 0) {
    errno = 0;
    ctl->pool_file = open_pool_file(path, read_only);
    if (!ctl->pool_file) {
      if (!cboserr) cboserr = errno;
      B_drop_handle(tree, ctl);
      B_fail(bufpool_err == BP_BLKSIZE ? CB_ERR_BLKSIZE : CB_ERR_OPEN, CB_CON_OPEN);
      return nullptr;
    }
    ctl->read_only = read_only;
    if (B_ctlload(ctl) != 1) {
      int16_t err = cberrcode, con = cbconcode;
      close_blks(ctl->pool_file);
      B_drop_handle(tree, ctl);
      B_fail(err, con);
      return nullptr;
    }
  }
  ctl->open_cnt++;
  return tree;
}

}  // namespace

Tree* cbopen(const char* path, Cb_Cmp cmp) { return open_tree(path, cmp, false); }

Tree* cbopen_read(const char* path, Cb_Cmp cmp) { return open_tree(path, cmp, true); }
