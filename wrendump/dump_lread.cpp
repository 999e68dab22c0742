// A message area's LREAD.DAT: every 8-byte entry through the field table of
// formats/lread_file.h, read one at a time.
#include <cerrno>

#include "formats/lread_file.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

// Emits one object for each fixed-size entry and keeps at in step with the entry number, so entry
// 5 is at offset 40. A short read ends the loop: it is a read error if the stream says so, a fault
// of the file if some bytes came, and a plain end if none did.
int dump_lread(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindLread);
  if (!f) return kDumpUnreadable;
  int result = kDumpWhole;
  uint8_t rec[kLreadEntrySize];
  uint64_t at = 0;
  for (long n = 0;; ++n, at += kLreadEntrySize) {
    errno = 0;
    const size_t got = dos_fread(rec, 1, kLreadEntrySize, f);
    if (got != kLreadEntrySize) {
      if (std::ferror(f))
        result = emit_read_error(path, at, errno);
      else if (got > 0)
        result = emit_error(path, at, std::to_string(got) + " bytes, fewer than an entry of 8");
      break;
    }
    Json obj = record_head(path, "lread_entry", at);
    obj["record"] = n;
    put_fields(&obj, rec, 0, kLreadEntrySize, kLreadFields);
    emit(obj);
  }
  dos_fclose(f);
  return result;
}
