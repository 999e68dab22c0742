// Control records: one per open file, shared by every handle on it, written
// to block 0 on flush and close. The parity word is the XOR of the 12 words
// before it.

#include "CBT/cbt_internal.h"
#include "platform/fault.h"

// Keeps the open files' control records on one global list and moves each between memory and block
// 0 of its pool file. A record is allocated onto the list, then filled either by loading block 0
// or by making a fresh one; saving, loading and freeing first check that it is still listed. Block
// allocation and node release elsewhere change the record in memory, and those changes reach the
// file through B_ctlsave.
Ctl_Rec* B_ctl_list = nullptr;

namespace {

// The 12 parity-covered words of the record, in file order.
void ctl_words(const Ctl_Rec* ctl, uint16_t w[CTL_WORDS]) {
  // The fields take 2 + 5 * 4 + 2 = 24 bytes, which is the 12 words; each 32-bit field spans two
  // of them. Going through bytes keeps the file order little-endian on any host.
  uint8_t bytes[CTL_SIZE] = {};
  put_le16(bytes + CTL_BLKSIZE, uint16_t(ctl->blksize));
  put_le32(bytes + CTL_ROOT, uint32_t(ctl->root));
  put_le32(bytes + CTL_LAST_BLK, uint32_t(ctl->last_blk));
  put_le32(bytes + CTL_FIRST_LEAF, uint32_t(ctl->first_leaf));
  put_le32(bytes + CTL_LAST_LEAF, uint32_t(ctl->last_leaf));
  put_le32(bytes + CTL_EMPTY_LIST, uint32_t(ctl->empty_list));
  put_le16(bytes + CTL_DEPTH, ctl->depth);
  for (int i = 0; i < CTL_WORDS; i++) w[i] = le16(bytes + 2 * i);
}

void block_words(const uint8_t* block, uint16_t w[CTL_WORDS]) {
  for (int i = 0; i < CTL_WORDS; i++) w[i] = le16(block + 2 * i);
}

// Stores the record's 12 words and a fresh parity at the start of block 0.
void store_ctl(Ctl_Rec* ctl, uint8_t* block) {
  uint16_t w[CTL_WORDS];
  ctl_words(ctl, w);
  ctl->parity = B_calc_parity(w, CTL_WORDS);
  for (int i = 0; i < CTL_WORDS; i++) put_le16(block + 2 * i, w[i]);
  put_le16(block + CTL_PARITY, ctl->parity);
}

}  // namespace

// XOR makes the result independent of word order: 0x0200, 0x0003 and 0x0001 give 0x0202.
uint16_t B_calc_parity(const uint16_t* words, int count) {
  uint16_t p = 0;
  for (int i = 0; i < count; i++) p ^= words[i];
  return p;
}

Ctl_Rec* B_ctlalloc(const char* path) {
  Ctl_Rec* ctl = fault_new<Ctl_Rec>();
  if (!ctl) {
    B_fail(CB_ERR_MEMORY, CB_CON_ALLOC_CTL);
    return nullptr;
  }
  ctl->path = path;
  add_member(&B_ctl_list, ctl);
  return ctl;
}

Ctl_Rec* B_ctlfind(const char* path) {
  for (Ctl_Rec* c = B_ctl_list; c; c = c->next)
    if (c->path == path) return c;
  return nullptr;
}

// Failure is 0 here, not the -1 of its callers, and the error is already recorded.
int B_is_ctl_valid(const Ctl_Rec* ctl) {
  if (ctl && is_member(&B_ctl_list, ctl)) return 1;
  B_fail(CB_ERR_BAD_CTL, CB_CON_VALIDATE);
  return 0;
}

int B_ctlfree(Ctl_Rec* ctl) {
  if (!B_is_ctl_valid(ctl)) return -1;
  // Unlinked before the delete, because B_ctlfind follows the next pointers of listed records.
  del_member(&B_ctl_list, ctl);
  delete ctl;
  return 1;
}

int B_ctlload(Ctl_Rec* ctl) {
  if (!B_is_ctl_valid(ctl)) {
    // Keeps the error code just set but replaces the validation context with the read that was
    // asked for.
    cbconcode = CB_CON_READ_CTL;
    return -1;
  }
  uint8_t* block = get_blk(ctl->pool_file, 0);
  if (!block) {
    B_fail(CB_ERR_GET_BLK, CB_CON_READ_CTL);
    return -1;
  }
  uint16_t w[CTL_WORDS];
  block_words(block, w);
  // Checked before any field is assigned, so a parity mismatch leaves the record in memory as it
  // was.
  if (B_calc_parity(w, CTL_WORDS) != le16(block + CTL_PARITY)) {
    rlse_blk(ctl->pool_file, block);
    B_fail(CB_ERR_PARITY, CB_CON_READ_CTL);
    return -1;
  }
  ctl->blksize = les16(block + CTL_BLKSIZE);
  ctl->root = les32(block + CTL_ROOT);
  ctl->last_blk = les32(block + CTL_LAST_BLK);
  ctl->first_leaf = les32(block + CTL_FIRST_LEAF);
  ctl->last_leaf = les32(block + CTL_LAST_LEAF);
  ctl->empty_list = les32(block + CTL_EMPTY_LIST);
  ctl->depth = le16(block + CTL_DEPTH);
  // The fields are already loaded here, so -1 from a failed release does not mean an unchanged
  // record.
  if (rlse_blk(ctl->pool_file, block) != 1) {
    B_fail(CB_ERR_RLSE_BLK, CB_CON_READ_CTL);
    return -1;
  }
  return 1;
}

int B_ctlsave(Ctl_Rec* ctl) {
  if (!B_is_ctl_valid(ctl)) {
    cbconcode = CB_CON_WRITE_CTL;
    return -1;
  }
  if (ctl->read_only) return 1;  // what was read stays as it was
  uint8_t* block = get_blk(ctl->pool_file, 0);
  if (!block) {
    B_fail(CB_ERR_GET_BLK, CB_CON_WRITE_CTL);
    return -1;
  }
  store_ctl(ctl, block);
  if (put_blk(ctl->pool_file, block, FLUSH_NOW) != 1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_WRITE_CTL);
    return -1;
  }
  return 1;
}

int B_ctlmake(Ctl_Rec* ctl, int16_t blksize) {
  ctl->blksize = blksize;
  // Block 0 holds this record, so 0 can stand for "no block" in these links; with last_blk 0, the
  // first block allocated is number 1.
  ctl->root = ctl->last_blk = ctl->first_leaf = ctl->last_leaf = ctl->empty_list = 0;
  ctl->depth = 0;
  uint8_t* block = empty_blk(ctl->pool_file, 0);
  if (!block) {
    B_fail(CB_ERR_EMPTY_BLK, CB_CON_MAKE_CTL);
    return -1;
  }
  store_ctl(ctl, block);
  if (put_blk(ctl->pool_file, block, FLUSH_NOW) != 1) {
    B_fail(CB_ERR_PUT_BLK, CB_CON_MAKE_CTL);
    return -1;
  }
  return 1;
}
