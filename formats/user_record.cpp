/*
 * Reads and writes 1024-byte user records held as raw byte arrays, and reaches the name, the
 * lastread entries and the form marker by offset. The name getters share one length search, so
 * they agree on where a name ends. The stream calls set usr_status on success as well as on
 * failure, so a caller takes the cause before its next stream call; pread_usrs reports through its
 * own pointer.
 */
#include "formats/user_record.h"

#include <cerrno>
#include <cstring>

#include "common/le.h"
#include "platform/dos_file.h"

int usr_status = kUsrOk;

std::string usr_name(const uint8_t* rec) {
  std::string name;
  usr_name(rec, &name);
  return name;
}

void usr_name(const uint8_t* rec, std::string* name) {
  name->assign(reinterpret_cast<const char*>(rec + kUsrName), usr_name_len(rec));
}

size_t usr_name_len(const uint8_t* rec) {
  const void* nul = std::memchr(rec + kUsrName, 0, kUsrNameSize);
  return nul ? size_t(static_cast<const uint8_t*>(nul) - (rec + kUsrName)) : kUsrNameSize;
}

bool usr_name_terminated(const uint8_t* rec) {
  return std::memchr(rec + kUsrName, 0, kUsrNameSize) != nullptr;
}

uint16_t usr_lastread(const uint8_t* rec, size_t area) {
  // An area past the view reads as 0, just like an area with nothing read, and the setter drops
  // such a write.
  if (area >= kUsrLastreadCount) return 0;
  return le16(rec + kUsrLastread + 2 * area);
}

void put_usr_lastread(uint8_t* rec, size_t area, uint16_t value) {
  if (area < kUsrLastreadCount) put_le16(rec + kUsrLastread + 2 * area, value);
}

bool usr_has_wren_marker(const uint8_t* rec) {
  return std::memcmp(rec + kUsrWrenId, kUsrWrenMarker, kUsrWrenIdSize) == 0;
}

void put_usr_wren_marker(uint8_t* rec) { std::memcpy(rec + kUsrWrenId, kUsrWrenMarker, kUsrWrenIdSize); }

int read_usr(FILE* f, uint8_t* rec) {
  size_t got = 0;
  return read_usrs(f, rec, 1, &got);
}

int read_usrs(FILE* f, uint8_t* recs, size_t want, size_t* got) {
  // Counting bytes shows a cut record: 2500 bytes make *got 2 and, with want 3, the result -1.
  const size_t bytes = dos_fread(recs, 1, want * kUsrSize, f);
  *got = bytes / kUsrSize;
  if (*got == want) {
    usr_status = kUsrOk;
    return 1;
  }
  // A short read that is not the end of the file is a failed read.
  usr_status = std::ferror(f) || !std::feof(f) ? kUsrReadError : kUsrEnd;
  return -1;
}

int pread_usrs(int fd, off_t at, uint8_t* recs, size_t want, size_t* got, int* status) {
  const size_t bytes = want * kUsrSize;
  size_t have = 0;
  *status = kUsrOk;
  while (have < bytes) {
    const ssize_t n = dos_pread(fd, recs + have, bytes - have, at + off_t(have));
    // An interrupted call is repeated at the same offset, before the error test can end the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *status = kUsrReadError;
    if (n <= 0) break;
    have += size_t(n);
  }
  *got = have / kUsrSize;
  if (have == bytes) return 1;
  if (*status == kUsrOk) *status = kUsrEnd;  // a trailing piece is not a record
  return -1;
}

int write_usr(FILE* f, const uint8_t* rec) {
  if (dos_fwrite(rec, 1, kUsrSize, f) != kUsrSize) {
    usr_status = kUsrWriteError;
    return -1;
  }
  usr_status = kUsrOk;
  return 1;
}
