// Error texts: what went wrong (cberrcode).
#include "CBT/cbt_internal.h"

namespace {
// Indexed by the CB_ERR_ code, so strings and constants must keep the same order; a missing string
// would leave a null pointer at the end.
constexpr const char* kErrors[CB_ERR_LAST + 1] = {
    "no error",
    "cannot create a btree file",
    "cannot open a btree file",
    "no buffer pool",
    "buffer pool error",
    "out of memory",
    "error getting disk block",
    "error getting empty block",
    "error putting disk block",
    "error releasing disk block",
    "error flushing blocks to disk",
    "error closing LRU buffered file",
    "control record parity error",
    "btree block size error",
    "invalid control record pointer",
    "invalid tree pointer",
    "invalid block or index cursor",
    "duplicate key not allowed",
    "duplicate key/item pair",
    "tree has no index entries",
    "node in tree is corrupted",
    "key not found",
    "no mark in index",
};
}  // namespace

// Returns static text for any number: code 0 gives "no error", and one outside 0 to CB_ERR_LAST
// gives the fallback.
const char* cberrmsg(int n) {
  if (n < 0 || n > CB_ERR_LAST) return "Unknown cbt error number";
  return kErrors[n];
}
