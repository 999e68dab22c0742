// Opening an index file. Handles on the same path string share one control
// record and one set of cached blocks.
#include "CBT/cbt_internal.h"

Tree* cbopen(const char* path, Cb_Cmp cmp) {
  cbfcncode = CB_FCN_CBOPEN;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!cmp) cmp = cbkeycmp;
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_OPEN);
    return nullptr;
  }
  Tree* tree = B_new_handle(path, cmp);
  if (!tree) return nullptr;
  Ctl_Rec* ctl = tree->ctl;
  if (ctl->open_cnt == 0) {
    ctl->pool_file = open_blks(path, B_cbtpool);
    if (!ctl->pool_file) {
      B_drop_handle(tree, ctl);
      B_fail(bufpool_err == BP_BLKSIZE ? CB_ERR_BLKSIZE : CB_ERR_OPEN, CB_CON_OPEN);
      return nullptr;
    }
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
