// DELVE's file database walk. Input: u8 flags (bit 0: extra texts, bits 1
// and 2: how many states a second walk keeps, bits 3 to 7: the size of the
// shared window's reads), u8 count of 18-byte
// filesbbs.adx records that follow, then filesbbs.dat. Every area record is
// looked up and walked twice: keeping its states and keeping few or none,
// the walk hands over the same entries and ends the same way, and so does a
// walk through a small window kept from area to area.
#include <string>
#include <vector>

#include "formats/file_db.h"
#include "fuzz/support/fuzz_util.h"

namespace {

// What the handler is given of an entry.
std::string shown_of(const FdbEntry& e) {
  return e.file_name + '\0' + e.desc + '\0' + e.extra + '\0' + char(e.flags) + char(e.has_desc) + char(e.has_extra) +
         std::string(reinterpret_cast<const char*>(e.fixed), sizeof e.fixed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  bool with_extra = data[0] & 1;
  size_t adx_size = size_t(data[1] % 8) * kFdbAreaSize;
  if (size - 2 < adx_size) adx_size = size - 2;
  const uint8_t* adx_bytes = data + 2;
  const uint8_t* dat_bytes = data + 2 + adx_size;
  size_t dat_size = size - 2 - adx_size;

  FILE* adx = fuzz::memory_stream(adx_bytes, adx_size);
  FILE* dat = fuzz::memory_stream(dat_bytes, dat_size);
  if (adx && dat) {
    FdbArea area;
    std::vector<FdbArea> areas;
    while (read_fdb_area(adx, &area) == 1) areas.push_back(area);
    FdbAreaIndex index;
    // One window for every walk, small enough that entries lie across its
    // ends: each walk through it gives what a walk of its own gives.
    FdbWindow shared(dat, 1 + data[0] / 8);
    for (const FdbArea& a : areas) {
      // A lookup that goes on from the last one finds what one from the
      // start finds.
      FdbArea found, indexed;
      int plain = find_fdb_area(adx, a.area, &found);
      if (find_fdb_area(adx, a.area, &indexed, &index) != plain ||
          (plain == 1 && (indexed.first_entry != found.first_entry || indexed.walk_flags != found.walk_flags)))
        __builtin_trap();
      std::vector<uint32_t> kept, looked_ahead;
      std::vector<std::string> shown, shown_shared;
      size_t entries = 0;
      const int walked = walk_fdb_area(dat, a, with_extra, [&](const FdbEntry& e) {
        // Every entry shown takes at least its fixed part of the file, and
        // the walk reads no entry more than kFdbMaxReadsPerEntry times.
        if (++entries > kFdbMaxReadsPerEntry * (dat_size / kFdbEntryFixedSize + 1)) __builtin_trap();
        kept.push_back(e.offset);
        shown.push_back(shown_of(e));
        return e.desc.size() + e.extra.size() + e.file_name.size() <= dat_size ? 1 : (__builtin_trap(), -1);
      });
      const int status = fdb_status;
      const uint32_t offset = fdb_status_offset;
      const int again = walk_fdb_area(dat, a, with_extra, [&](const FdbEntry& e) {
        looked_ahead.push_back(e.offset);
        return 1;
      }, data[0] >> 1 & 3);
      if (again != walked || looked_ahead != kept || (walked != 1 && (fdb_status != status || fdb_status_offset != offset)))
        __builtin_trap();
      std::vector<uint32_t> through_shared;
      const int shared_walk = walk_fdb_area(&shared, a, with_extra, [&](const FdbEntry& e) {
        through_shared.push_back(e.offset);
        shown_shared.push_back(shown_of(e));
        return 1;
      });
      if (shared_walk != walked || through_shared != kept || shown_shared != shown ||
          (walked != 1 && (fdb_status != status || fdb_status_offset != offset)))
        __builtin_trap();
    }
  }
  if (adx) std::fclose(adx);
  if (dat) std::fclose(dat);
  return 0;
}
