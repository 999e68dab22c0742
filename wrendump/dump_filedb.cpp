// The file database: every filesbbs.adx record, each followed by its
// area's entries in filesbbs.dat in the order DELVE's walk visits them
// (delve/file_db.h). Either file's name selects both, from one directory.
#include <cerrno>

#include "delve/file_db.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "wrendump/dump.h"

namespace {

// Dumps the two files of the file database as one stream: an area record from the first file, then
// the entries a walk through the second file finds for that area. dump_filedb keeps both files
// open for the whole loop, reads areas through read_fdb_area_bytes and emits entries from the
// callback it gives walk_fdb_area. The first fault sets the result and ends the loop, and
// walk_failure puts the walk's status into words.
constexpr Field kFdbArea[] = {
    {"area", kFdbAreaNumber, kU16, 2, 1},
    {"first_entry", kFdbAreaFirstEntry, kU32, 4, 1},
    {"walk_flags", kFdbAreaWalkFlags, kU8, 1, 1},
};
constexpr Field kFdbEntry[] = {
    {"area", kFdbEntryArea, kU16, 2, 1},
    {"file_name", kFdbEntryFileName, kText, kFdbEntryFileNameSize, 1},
    {"entry_flags", kFdbEntryFlags, kU8, 1, 1},
    {"desc_len", kFdbEntryDescLen, kU16, 2, 1},
    {"extra_len", kFdbEntryExtraLen, kU8, 1, 1},
    {"other_len", kFdbEntryOtherLen, kU8, 1, 1},
    {"next_entry", kFdbEntryNext, kU32, 4, 1},
};

// Covers the faults of the data; dump_filedb handles kFdbRead itself, as a read error with its own
// error code.
std::string walk_failure() {
  switch (fdb_status) {
    case kFdbCycle: return "the walk comes back to an entry it has read: it would never end";
    case kFdbCutShort: return "a text runs past the end of filesbbs.dat";
    case kFdbRounds: return "the walk reads far more entries than the file holds";
    default: return "the walk stopped";
  }
}

// The next 18-byte record, as bytes and as read_fdb_area reads it.
int read_fdb_area_bytes(FILE* adx, uint8_t* raw, FdbArea* area) {
  // The record is read twice, once raw for put_fields and once decoded for the walk. The seek back
  // to at makes both reads cover the same bytes and leaves the file at the next record.
  const long at = std::ftell(adx);
  if (at < 0 || dos_fread(raw, 1, kFdbAreaSize, adx) != kFdbAreaSize) return -1;
  return dos_fseek(adx, at, SEEK_SET) == 0 ? read_fdb_area(adx, area) : -1;
}

}  // namespace

int dump_filedb(const std::string& path) {
  const std::string dir = dos_dir_part(path);
  const std::string adx_path = dir + kFdbAreaFile, dat_path = dir + kFdbDataFile;
  uint64_t adx_size = 0, dat_size = 0;
  FILE* adx = open_input(adx_path, &adx_size, kKindFileDb);
  if (!adx) return kDumpUnreadable;
  FILE* dat = open_input(dat_path, &dat_size, kKindFileDb);
  if (!dat) {
    dos_fclose(adx);
    return kDumpUnreadable;
  }
  int result = kDumpWhole;
  FdbArea area;
  for (long n = 0; result == kDumpWhole; ++n) {
    // Records have a fixed size, so record 3 starts at 54.
    const uint64_t at = uint64_t(n) * kFdbAreaSize;
    uint8_t raw[kFdbAreaSize];
    errno = 0;
    if (read_fdb_area_bytes(adx, raw, &area) != 1) {
      // errno counts as a read error only if a whole record should still fit. With 40 bytes, the
      // third read starts at 36 and is reported as 4 bytes left over; at an exact end nothing is
      // reported.
      if (std::ferror(adx) || (errno && at + kFdbAreaSize <= adx_size))
        result = emit_read_error(adx_path, at, errno);
      else if (at < adx_size)
        result = emit_error(adx_path, at, std::to_string(adx_size - at) + " bytes, fewer than a record of 18");
      break;
    }
    Json obj = record_head(adx_path, "_fdb_area", at);
    obj["record"] = n;
    put_fields(&obj, raw, 0, kFdbAreaSize, kFdbArea, std::size(kFdbArea));
    emit(obj);
    long visited = 0;
    // The lambda emits each entry during the walk, so those visited before a fault are already in
    // the dump.
    const int walked = walk_fdb_area(dat, area, true, [&](const FdbEntry& e) {
      Json entry = record_head(dat_path, "_fdb_entry", e.offset);
      entry["area_record"] = n;
      entry["visit"] = visited++;
      put_fields(&entry, e.fixed, 0, kFdbEntryFixedSize, kFdbEntry, std::size(kFdbEntry));
      entry["description"] = cp437_utf8(e.desc);
      entry["extra_text"] = cp437_utf8(e.extra);
      emit(entry);
      return 1;
    });
    if (walked != 1)
      result = fdb_status == kFdbRead ? emit_read_error(dat_path, fdb_status_offset, fdb_errno)
                                      : emit_error(dat_path, fdb_status_offset, walk_failure());
  }
  dos_fclose(dat);
  dos_fclose(adx);
  return result;
}
