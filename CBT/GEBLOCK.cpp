// Block allocation: the head of the released chain first, else a new block
// at the end of the file, written at once so that the file grows with it.
// While the pool can still grow (pool_can_grow: a program building a whole
// index) it holds the new block dirty instead, like any changed block: it
// reaches the file when its buffer is reused or the file is flushed, where a
// failed write is reported, and the pool counts it as part of the file
// meanwhile. A made or reused block changes the tree's shape (B_reshaped).
#include "CBT/cbt_internal.h"

uint8_t* B_get_empty_block(Tree* tree, Blk_Nbr* blk) {
  cbconcode = CB_CON_EMPTY_BLOCK;
  Ctl_Rec* ctl = tree->ctl;
  Pool_File* pf = ctl->pool_file;
  if (ctl->empty_list == 0) {
    if (ctl->last_blk < 0 || ctl->last_blk == INT32_MAX) {
      cberrcode = CB_ERR_EMPTY_BLK;
      return nullptr;
    }
    Blk_Nbr n = ctl->last_blk + 1;
    uint8_t* b = empty_blk(pf, n);
    if (!b) {
      cberrcode = CB_ERR_EMPTY_BLK;
      return nullptr;
    }
    ctl->last_blk = n;
    if (put_blk(pf, b, pool_can_grow(pf->pool) ? FLUSH_LATER : FLUSH_NOW) == -1) {
      cberrcode = CB_ERR_PUT_BLK;
      return nullptr;
    }
    b = get_blk(pf, n);
    if (!b) {
      cberrcode = CB_ERR_GET_BLK;
      return nullptr;
    }
    *blk = n;
    B_reshaped(ctl);
    return b;
  }
  // A chain link read from the file must name a released block of the file.
  Blk_Nbr n = ctl->empty_list;
  if (n < 1 || n > ctl->last_blk) {
    cberrcode = CB_ERR_CORRUPT;
    return nullptr;
  }
  uint8_t* b = get_blk(pf, n);
  if (!b) {
    cberrcode = CB_ERR_GET_BLK;
    return nullptr;
  }
  if (blk_low_path(b) != 0) {
    rlse_blk(pf, b);
    cberrcode = CB_ERR_CORRUPT;
    return nullptr;
  }
  ctl->empty_list = blk_left(b);
  *blk = n;
  B_reshaped(ctl);
  return b;
}
