// Index files: the control record, then every entry in key order, read
// from the leaves of the file's image (CBT/cbentries.h).
#include "CBT/cbcheck.h"
#include "CBT/cbentries.h"
#include "common/le.h"
#include "wrendump/dump.h"

namespace {

// Dumps an index file from an image held wholly in memory. The first 26 bytes are shown through
// this table as the control record, then index_entries_bytes gathers the entries and each becomes
// an object.
constexpr RecordField kControl[] = {
    {"blksize", 0, kU16, 2, 1},     {"root", 2, kS32, 4, 1},      {"last_blk", 6, kS32, 4, 1},
    {"first_leaf", 10, kS32, 4, 1}, {"last_leaf", 14, kS32, 4, 1}, {"empty_list", 18, kS32, 4, 1},
    {"depth", 22, kU16, 2, 1},      {"parity", 24, kU16, 2, 1},
};
constexpr size_t kControlSize = 26;

}  // namespace

int dump_index(const std::string& path) {
  std::string bytes;
  if (read_input(path, kTreeCheckFileLimit, &bytes, kKindIndex) != 1) return kDumpUnreadable;
  // A shorter file gets no control record but still goes to index_entries_bytes, whose verdict
  // decides the result.
  if (bytes.size() >= kControlSize) {
    Json ctl = record_head(path, "control_record", 0);
    put_fields(&ctl, reinterpret_cast<const uint8_t*>(bytes.data()), 0, kControlSize, kControl, std::size(kControl));
    emit(ctl);
  }
  std::vector<IndexEntry> entries;
  std::string why;
  uint64_t stopped_at = 0;
  const int walked = index_entries_bytes(bytes, &entries, &why, &stopped_at);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Block number times the block size stored in the first two bytes: block 3 of 1024 bytes gives
    // 3072. Widening to 64 bits first keeps the product from overflowing.
    Json obj = record_head(path, "entry", uint64_t(uint32_t(entries[i].block)) * le16(
        reinterpret_cast<const uint8_t*>(bytes.data())));
    obj["entry"] = i;
    obj["block"] = entries[i].block;
    obj["key"] = cp437_utf8(entries[i].key);
    obj["item"] = entries[i].item;
    emit(obj);
  }
  // Entries already gathered are emitted before the failure is reported.
  return walked == 1 ? kDumpWhole : emit_error(path, stopped_at, why);
}
