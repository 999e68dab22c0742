// Writes a file's changed blocks, then its control record that points at them.
#include "CBT/cbt_internal.h"

int cbflush(Tree* tree) {
  cbfcncode = CB_FCN_CBFLUSH;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!B_check_tree(tree)) return -1;
  Ctl_Rec* ctl = tree->ctl;
  int16_t err = CB_ERR_NONE, con = CB_CON_NONE;
  if (flush_blks(ctl->pool_file) != 1) {
    err = CB_ERR_FLUSH;
    con = CB_CON_FLUSH;
  }
  if (B_ctlsave(ctl) != 1 && err == CB_ERR_NONE) {
    err = cberrcode;
    con = cbconcode;
  }
  B_fail(err, con);
  return err == CB_ERR_NONE ? 1 : -1;
}
