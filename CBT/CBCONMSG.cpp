// Context texts: the step that failed (cbconcode).
#include "CBT/cbt_internal.h"

namespace {
// Indexed directly by the CB_CON_ code, so the order of the strings is the order of the codes: a
// string added or moved here without the matching change to the constants shifts the text of each
// code after it. The array size catches too many strings at compile time, but too few leave null
// pointers at the end.
constexpr const char* kContexts[CB_CON_LAST + 1] = {
    "no context set",
    "creating new btree file",
    "opening btree file for read/write",
    "releasing all resources",
    "allocating buffer pool",
    "releasing buffer pool",
    "allocating control record",
    "reading control record",
    "writing control record",
    "making new control record",
    "validating arguments",
    "allocating a new tree",
    "releasing tree structure space",
    "getting item from leaf",
    "positioning to last leaf",
    "positioning to current leaf",
    "positioning to next key",
    "positioning to previous key",
    "physically closing file",
    "getting current key",
    "finding leaf containing key",
    "inserting key into node",
    "making first node in a tree",
    "getting unused or new empty block",
    "getting low path value",
    "deleting from empty tree",
    "deleting from unused block",
    "deleting key from node",
    "shifting keys to right sibling",
    "shifting keys to left sibling",
    "locating sub-tree containing key",
    "locating leaf at end of low path",
    "fixing right sibling pointer",
    "fixing left sibling pointer",
    "moving keys to right sibling",
    "moving keys to left sibling",
    "moving low path key to the right",
    "moving low path key to the left",
    "making new root node",
    "getting block number of right sibling",
    "getting block number of left sibling",
    "get key count from node",
    "re-syncronizing parent and child nodes",
    "swapping key in parent for new key",
    "checking for same parent",
    "checking node space",
    "removing unused keys in parent",
    "joining two nodes",
    "removing root node",
    "flushing btree to disk",
    "positioning to mark in index",
};
}  // namespace

// Code 0 gives "no context set" and code 7 "reading control record". The result points to static
// text that the caller must not free.
const char* cbconmsg(int n) {
  // Both ends are checked because the table has entries for 0 to CB_CON_LAST only; -1 or
  // CB_CON_LAST + 1 gets the fallback text, so the caller never receives null for a number out of
  // range.
  if (n < 0 || n > CB_CON_LAST) return "Unknown cbt context number";
  return kContexts[n];
}
