// Positioned transfer of whole blocks: block n lies at byte n * size.
#include <fcntl.h>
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

bool seek_to(int fd, off_t off) { return off >= 0 && dos_lseek(fd, off, SEEK_SET) == off; }

}  // namespace

int readblk(int fd, Blk_Nbr blk, int16_t size, uint8_t* buf) {
  if (!seek_to(fd, blk_offset(blk, size))) return -1;
  return dos_read(fd, buf, size_t(size)) == ssize_t(size) ? 1 : -1;
}

int writeblk(int fd, Blk_Nbr blk, int16_t size, const uint8_t* buf) {
  if (!seek_to(fd, blk_offset(blk, size))) return -1;
  return dos_write(fd, buf, size_t(size)) == ssize_t(size) ? 1 : -1;
}
