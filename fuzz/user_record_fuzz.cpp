// The user-record readers: a user file read record by record, every field
// reader on every record.
#include "formats/user_record.h"
#include "fuzz/support/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fuzz::memory_stream(data, size);
  if (!f) return 0;
  uint8_t rec[kUsrSize];
  size_t records = 0;
  while (read_usr(f, rec) == 1) {
    if (++records > size / kUsrSize) __builtin_trap();  // only whole records
    std::string name = usr_name(rec);
    if (name.size() > kUsrNameSize) __builtin_trap();
    (void)usr_name_terminated(rec);
    (void)usr_has_wren_marker(rec);
    unsigned sum = 0;
    for (size_t a = 0; a < kUsrLastreadCount; ++a) sum += usr_lastread(rec, a);
    put_usr_lastread(rec, size_t(sum) % kUsrLastreadCount, uint16_t(sum));
    put_usr_wren_marker(rec);
    if (!usr_has_wren_marker(rec)) __builtin_trap();
  }
  std::fclose(f);
  return 0;
}
