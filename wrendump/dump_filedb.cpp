// The file database: every filesbbs.adx record, each followed by its
// area's entries in filesbbs.dat in the order DELVE's walk visits them
// (delve/file_db.h). Either file's name selects both, from one directory.
#include <cerrno>
#include <cstring>

#include "delve/file_db.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "wrendump/dump.h"

namespace {

constexpr Field kFdbArea[] = {
    {"area", FDB_AREA_NUMBER, kU16, 2, 1},
    {"first_entry", FDB_AREA_FIRST_ENTRY, kU32, 4, 1},
    {"walk_flags", FDB_AREA_WALK_FLAGS, kU8, 1, 1},
};
constexpr Field kFdbEntry[] = {
    {"area", FDB_ENTRY_AREA, kU16, 2, 1},
    {"file_name", FDB_ENTRY_FILE_NAME, kText, FDB_ENTRY_FILE_NAME_SIZE, 1},
    {"entry_flags", FDB_ENTRY_FLAGS, kU8, 1, 1},
    {"desc_len", FDB_ENTRY_DESC_LEN, kU16, 2, 1},
    {"extra_len", FDB_ENTRY_EXTRA_LEN, kU8, 1, 1},
    {"other_len", FDB_ENTRY_OTHER_LEN, kU8, 1, 1},
    {"next_entry", FDB_ENTRY_NEXT, kU32, 4, 1},
};

std::string walk_failure() {
  switch (fdb_status) {
    case FDB_CYCLE: return "the walk comes back to an entry it has read: it would never end";
    case FDB_CUT_SHORT: return "a text runs past the end of filesbbs.dat";
    case FDB_READ: return std::strerror(fdb_errno ? fdb_errno : EIO);
    case FDB_ROUNDS: return "the walk reads far more entries than the file holds";
    default: return "the walk stopped";
  }
}

// The next 18-byte record, as bytes and as read_fdb_area reads it.
int read_fdb_area_bytes(FILE* adx, uint8_t* raw, FdbArea* area) {
  const long at = std::ftell(adx);
  if (at < 0 || dos_fread(raw, 1, FDB_AREA_SIZE, adx) != FDB_AREA_SIZE) return -1;
  return dos_fseek(adx, at, SEEK_SET) == 0 ? read_fdb_area(adx, area) : -1;
}

}  // namespace

int dump_filedb(const std::string& path) {
  const std::string dir = dos_dir_part(path);
  const std::string adx_path = dir + FDB_AREA_FILE, dat_path = dir + FDB_DATA_FILE;
  uint64_t adx_size = 0, dat_size = 0;
  FILE* adx = open_input(adx_path, &adx_size);
  if (!adx) return kDumpUnreadable;
  FILE* dat = open_input(dat_path, &dat_size);
  if (!dat) {
    dos_fclose(adx);
    return kDumpUnreadable;
  }
  int result = kDumpWhole;
  FdbArea area;
  for (long n = 0; result == kDumpWhole; ++n) {
    const uint64_t at = uint64_t(n) * FDB_AREA_SIZE;
    uint8_t raw[FDB_AREA_SIZE];
    if (read_fdb_area_bytes(adx, raw, &area) != 1) {
      if (at < adx_size)
        result = emit_error(adx_path, at, std::to_string(adx_size - at) + " bytes, fewer than a record of 18");
      break;
    }
    Json obj = record_head(adx_path, "_fdb_area", at);
    obj["record"] = n;
    put_fields(&obj, raw, 0, FDB_AREA_SIZE, kFdbArea, std::size(kFdbArea));
    emit(obj);
    long visited = 0;
    const int walked = walk_fdb_area(dat, area, true, [&](const FdbEntry& e) {
      Json entry = record_head(dat_path, "_fdb_entry", e.offset);
      entry["area_record"] = n;
      entry["visit"] = visited++;
      put_fields(&entry, e.fixed, 0, FDB_ENTRY_FIXED_SIZE, kFdbEntry, std::size(kFdbEntry));
      entry["description"] = cp437_utf8(e.desc);
      entry["extra_text"] = cp437_utf8(e.extra);
      emit(entry);
      return 1;
    });
    if (walked != 1) result = emit_error(dat_path, fdb_status_offset, walk_failure());
  }
  dos_fclose(dat);
  dos_fclose(adx);
  return result;
}
