// The version-18 loader and the pieces both loaders share.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "platform/fault.h"

void prm_say(FILE* said, const char* format, ...) {
  if (!said) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(said, format, args);
  va_end(args);
}

int prm_read_file(FILE* f, const DosDirEntry& entry, size_t record_size, uint8_t* record,
                  std::vector<char>* area, FILE* said) {
  DosFile file(f);
  // Cleared so that an error left by an earlier call is not reported for this read; EIO stands in
  // when the read sets none.
  errno = 0;
  size_t got = dos_fread(record, 1, record_size, f);
  if (got != record_size) {
    if (std::ferror(f))
      prm_say(said, "Can't read PRM file: %s\n", std::strerror(errno ? errno : EIO));
    else
      prm_say(said, "Can't read PRM file: shorter than its %zu-byte record\n", record_size);
    return -1;
  }
  // Offsets are 16 bits: nothing past 64 KiB of string area can be reached.
  size_t n = entry.size > record_size ? size_t(entry.size - record_size) : 0;
  if (n > kPrmStringAreaMax) n = kPrmStringAreaMax;
  // A hit here skips the allocation and ends in the same message and -1 as a real bad_alloc.
  bool allocated = !fault_alloc_hit();
  if (allocated) {
    try {
      // The zero fill matters after a short read: a text cut off there still ends in a NUL and can
      // be resolved.
      area->assign(n, '\0');
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    prm_say(said, "Not enough memory\n");
    return -1;
  }
  // A short read without an error leaves the rest zero.
  if (n != 0 && dos_fread(area->data(), 1, n, f) != n && std::ferror(f)) {
    prm_say(said, "Can't read PRM file\n");
    return -1;
  }
  return 1;
}

// With bias 1, stored 1 gives offset 0 and stored 5 gives 4; with bias 0 the stored value is the
// offset itself.
int32_t prm_resolve_string(const std::vector<char>& area, uint16_t stored, uint16_t bias) {
  if (stored == 0 || stored < bias) return -1;
  size_t k = size_t(stored - bias);
  if (k >= area.size()) return -1;
  // Prm::str hands out a bare pointer, so the terminator must be found inside the area.
  if (std::memchr(area.data() + k, 0, area.size() - k) == nullptr) return -1;
  return int32_t(k);
}

int read_prm_v18(FILE* f, const DosDirEntry& entry, Prm* prm, FILE* said) {
  prm_say(said, "Reading PRM file %s, VERSION 1\n", entry.name.c_str());
  if (prm_read_file(f, entry, kPrmV18Size, prm->rec, &prm->area, said) != 1) return -1;
  // Needs the area loaded first. Slot i belongs to the field at kPrmStrings + 2 * i, the mapping
  // Prm::str inverts: config_file at 684 is slot 73.
  for (int i = 0; i < kPrmStringCount; i++)
    prm->text_at[i] = prm_resolve_string(prm->area, le16(prm->rec + kPrmStrings + 2 * i), 0);
  return 1;
}
