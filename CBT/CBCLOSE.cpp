// Closes one handle; the last handle on a file closes the file.
#include "CBT/cbt_internal.h"

int cbclose(Tree* tree) {
  cbfcncode = CB_FCN_CBCLOSE;
  B_fail(CB_ERR_NONE, CB_CON_NONE);
  if (!B_check_tree(tree)) return -1;
  if (cbflush(tree) != 1) {
    cbfcncode = CB_FCN_CBCLOSE;
    return -1;  // the handle stays open and can be closed again
  }
  cbfcncode = CB_FCN_CBCLOSE;
  Ctl_Rec* ctl = tree->ctl;
  int16_t err = CB_ERR_NONE, con = CB_CON_NONE;
  auto remember = [&](int16_t e, int16_t c) {
    if (err == CB_ERR_NONE) {
      err = e;
      con = c;
    }
  };
  if (B_treefree(tree) != 1) remember(cberrcode, cbconcode);
  if (--ctl->open_cnt <= 0) {
    if (close_blks(ctl->pool_file) != 1) remember(CB_ERR_CLOSE, CB_CON_CLOSE_FILE);
    if (B_ctlfree(ctl) != 1) remember(cberrcode, cbconcode);
  }
  B_fail(err, err == CB_ERR_NONE ? int16_t(CB_CON_NONE) : con);
  return err == CB_ERR_NONE ? 1 : -1;
}
