// Both parameter-file loaders on arbitrary bytes, then every string field
// read back through the record, as the section writers read them.
#include <cstring>

#include "formats/prm.h"
#include "fuzz/support/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DosDirEntry entry;
  entry.name = "BBS.PRM";
  entry.size = size;
  for (int version : {17, 18}) {
    Prm p;
    FILE* f = fuzz::memory_stream(data, size);
    if (!f) return 0;
    int r = version == 17 ? read_prm_v17(f, entry, &p) : read_prm_v18(f, entry, &p);
    if (r != 1) continue;
    size_t total = 0;
    for (int i = 0; i < kPrmStringCount; i++) {
      const char* s = p.str(kPrmStrings + 2 * size_t(i));
      if (s) total += std::strlen(s);
    }
    if (total > p.area.size() * size_t(kPrmStringCount)) __builtin_trap();
  }
  return 0;
}
