#include "namedex/index_users.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/user_record.h"
#include "namedex/name_key.h"
#include "platform/dos_file.h"

namespace {

// NAMEDEX starts the library with 8 buffers and lets the pool grow, as the
// index grows, to this many: 48 MiB of blocks, the whole index of about 1.4
// million users. Past it the pool reuses its buffers as usual (slower, never
// larger). Held blocks reach the file when it is closed.
constexpr int32_t kPoolBufferLimit = 96 * 1024;

// The user file is read through a buffer of 256 records' worth: a large
// user file then takes a few hundred reads instead of one per 4 KiB.
constexpr size_t kUserBufferSize = 256 * 1024;
char user_buffer[kUserBufferSize];

// "User %3d: %30s |%s|\n", formatted by hand into one buffer: it is written
// once per user. The name is at most 36 bytes and the key at most 39, so a
// line never comes near the buffer's size; longer texts would be cut.
void print_user_line(int counter, const std::string& name, const std::string& key) {
  char line[160];
  size_t len = 0;
  auto put = [&](const char* text, size_t n) {
    n = std::min(n, sizeof line - len);
    std::memcpy(line + len, text, n);
    len += n;
  };
  auto pad = [&](size_t n) {
    n = std::min(n, sizeof line - len);
    std::memset(line + len, ' ', n);
    len += n;
  };
  char digits[12];
  size_t nd = 0;
  for (unsigned n = unsigned(counter);; n /= 10) {  // never negative here
    digits[sizeof digits - ++nd] = char('0' + n % 10);
    if (n < 10) break;
  }
  put("User ", 5);
  if (nd < 3) pad(3 - nd);
  put(digits + sizeof digits - nd, nd);
  put(": ", 2);
  if (name.size() < 30) pad(30 - name.size());
  put(name.data(), name.size());
  put(" |", 2);
  put(key.data(), key.size());
  put("|\n", 2);
  std::fwrite(line, 1, len, stdout);
}

}  // namespace

int user_file_readable(FILE* users) {
  std::setvbuf(users, user_buffer, _IOFBF, kUserBufferSize);
  uint8_t rec[kUsrSize];
  if (read_usr(users, rec) != 1 && usr_status != kUsrEnd) return -1;
  return dos_fseek(users, 0, SEEK_SET) == 0 ? 1 : -1;
}

int index_users(FILE* users, Tree* tree, bool* index_failed) {
  cbgrowbufs(kPoolBufferLimit);
  uint8_t rec[kUsrSize];
  std::string name, key;  // reused: no allocation per user
  int counter = 0;
  uint32_t offset = 0;  // items are 32 bits; a DOS user file stays far below
  while (read_usr(users, rec) == 1) {
    // At most the field's 36 bytes, also when the terminator is missing.
    usr_name(rec, &name);
    name_key(name, &key);
    if (cbinsert(tree, key.data(), int(key.size()), Item(offset), 0) != 1) {
      if (cberrcode != CB_ERR_DUP_KEY) *index_failed = true;
      cbprterr();
      std::printf("\nName = |%s|\n", key.c_str());
    }
    print_user_line(counter, name, key);
    ++counter;
    offset += kUsrSize;
  }
  return usr_status == kUsrEnd ? 1 : -1;
}
