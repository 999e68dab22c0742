// The failure of a fast path's check (cbt_internal.h): loud, at once.
#include <cstdio>
#include <cstdlib>

#include "CBT/cbt_internal.h"

void B_check_same(bool same, const char* what) {
  if (same) return;
  std::fprintf(stderr, "index library: %s\n", what);
  std::abort();
}

int B_fast_paths_checked() { return kCheckFastPaths ? 1 : 0; }
