// Positioned transfer of whole blocks: block n lies at byte n * size.
// One pread or pwrite each; the file position is not used.
#include <unistd.h>

#include "CBT/cbt_internal.h"
#include "platform/dos_file.h"

namespace {

// The block's offset, or -1 when it does not fit a 32-bit file offset.
off_t blk_offset(Blk_Nbr blk, int16_t size) {
  if (blk < 0 || size <= 0) return -1;
  int64_t off = int64_t(blk) * size;
  return off > INT32_MAX ? -1 : off_t(off);
}

}  // namespace

int readblk(int fd, Blk_Nbr blk, int16_t size, uint8_t* buf) {
  const off_t off = blk_offset(blk, size);
  if (off < 0) return -1;
  return dos_pread(fd, buf, size_t(size), off) == ssize_t(size) ? 1 : -1;
}

int writeblk(int fd, Blk_Nbr blk, int16_t size, const uint8_t* buf) {
  const off_t off = blk_offset(blk, size);
  if (off < 0) return -1;
  return dos_pwrite(fd, buf, size_t(size), off) == ssize_t(size) ? 1 : -1;
}

int writeblks(int fd, Blk_Nbr first, int count, int16_t size, const uint8_t* buf) {
  if (count < 1 || int64_t(first) + count - 1 > INT32_MAX) return -1;
  const off_t off = blk_offset(first, size);
  if (off < 0 || blk_offset(Blk_Nbr(first + count - 1), size) < 0) return -1;
  const size_t n = size_t(count) * size_t(size);
  return dos_pwrite(fd, buf, n, off) == ssize_t(n) ? 1 : -1;
}
