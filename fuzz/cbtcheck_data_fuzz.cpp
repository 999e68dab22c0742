// cbtcheck's cross-check of an index against its data file. Input: u8 kind
// (user file, NUMBER.FDX, NAME.FDX, NAME.MDX), u16 length of the index image
// (little-endian), the index image, then the data file.
#include "CBT/cbcheck.h"
#include "CBT/cbentries.h"
#include "CBT/cbtree.h"
#include "formats/index_data.h"
#include "fuzz/support/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const DataKind kind = DataKind(kDataUsers + data[0] % 4);
  size_t index_size = size_t(data[1] | (data[2] << 8));
  if (index_size > size - 3) index_size = size - 3;
  const std::string index(reinterpret_cast<const char*>(data + 3), index_size);
  const uint8_t* rest = data + 3 + index_size;
  const size_t rest_size = size - 3 - index_size;

  std::vector<IndexEntry> entries;
  std::string why;
  uint64_t stopped_at = 0;
  (void)check_tree_bytes(index, [](const uint8_t* a, int la, const uint8_t* b, int lb) { return cbkeycmp(a, la, b, lb); });
  (void)index_entries_bytes(index, &entries, &why, &stopped_at);
  if (entries.size() > index.size() / 8 + 1) __builtin_trap();  // every entry takes 8 bytes of a leaf
  FILE* f = fuzz::memory_stream(rest, rest_size);
  if (f) {
    DataReport report;
    (void)check_against_data(kind, entries, f, rest_size, "data", &report, &why);
    // At most kFaultsShown texts are kept; the count covers them.
    if (report.faults.size() > kFaultsShown || report.fault_count < report.faults.size()) __builtin_trap();
    std::fclose(f);
  }
  return 0;
}
