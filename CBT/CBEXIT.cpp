// Stopping the library: closes every handle, writes and frees the pool.
#include "CBT/cbt_internal.h"

int cbexit() {
  cbfcncode = CB_FCN_CBEXIT;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!B_cbtpool) {
    B_fail(CB_ERR_NO_POOL, CB_CON_RELEASE_ALL);
    return -1;
  }
  int16_t err = CB_ERR_NONE, con = CB_CON_NONE;
  while (B_valid_trees) {
    Tree* tree = B_valid_trees;
    if (cbclose(tree) != 1) {
      if (err == CB_ERR_NONE) {
        err = cberrcode;
        con = cbconcode;
      }
      // A close that failed in its flush leaves the handle open: drop it and
      // its file here so that each handle is closed only once.
      if (B_is_tree_valid(tree)) {
        Ctl_Rec* ctl = tree->ctl;
        B_treefree(tree);
        if (B_is_ctl_valid(ctl) && --ctl->open_cnt <= 0) {
          close_blks(ctl->pool_file);
          B_ctlfree(ctl);
        }
      }
    }
  }
  if (free_pool(B_cbtpool) != 1 && err == CB_ERR_NONE) {
    err = CB_ERR_POOL;
    con = CB_CON_FREE_POOL;
  }
  B_cbtpool = nullptr;
  B_clearbufs();
  B_fail(err, err == CB_ERR_NONE ? int16_t(CB_CON_NONE) : con);
  return err == CB_ERR_NONE ? 1 : -1;
}
