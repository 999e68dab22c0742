// What the right and the left offload share once the sibling under the same
// parent is known: the sibling got and checked, the side's variant (leaf or
// interior) run, the parent entry of the node whose lowest key changed
// repaired, and the sibling put back.
#include "CBT/cbt_internal.h"

namespace {

using Variant = int (*)(Tree*, Key_Info*, uint8_t*, int16_t, uint8_t*);

}  // namespace

int B_offload(Tree* tree, Key_Info* ki, Blk_Nbr blk, uint8_t* node, int16_t idx, Blk_Nbr parent, Side side) {
  const bool right = side == SIDE_RIGHT;
  const int16_t context = right ? CB_CON_SHIFT_RIGHT : CB_CON_SHIFT_LEFT;
  Pool_File* pf = tree->ctl->pool_file;
  const Blk_Nbr sblk = right ? blk_right(node) : blk_left(node);
  uint8_t* sib = B_get_node(tree, sblk, context);
  if (!sib) return -1;
  const bool leaf = blk_is_leaf(node);
  if (blk_is_leaf(sib) != leaf) {
    rlse_blk(pf, sib);
    B_fail(CB_ERR_CORRUPT, context);
    return -1;
  }
  // The node whose lowest key changes: the right sibling, or this node as
  // its left sibling names it.
  const Blk_Nbr changed = right ? sblk : blk_right(sib);
  static constexpr Variant kVariants[2][2] = {{B_node_left_offload, B_leaf_left_offload},
                                              {B_node_right_offload, B_leaf_right_offload}};
  int r = kVariants[right][leaf](tree, ki, node, idx, sib);
  if (B_happened(r, B_SHIFTED)) {
    // A leaf that took the new entry on the way changes no further before
    // the parent's resync: its lowest key as it now stands can key the
    // parent entry in place.
    const uint8_t* settled = nullptr;
    if (leaf && (r & B_STORED)) settled = right ? sib : changed == blk ? node : nullptr;
    bool rekeyed = false;
    if (B_repair_parent_entry(tree, parent, changed, settled, &rekeyed, context) == -1) r = -1;
    else if (rekeyed) r = (r & ~B_RESYNC) | B_REKEYED;
  }
  if (put_blk(pf, sib, FLUSH_LATER) == -1 && r != -1) {
    B_fail(CB_ERR_PUT_BLK, context);
    return -1;
  }
  return r;
}
