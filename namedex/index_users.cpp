#include "namedex/index_users.h"

#include <cstdint>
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

// Appends `text` right-aligned in `width` columns, as printf's "%*s" does.
void append_right(std::string* line, const std::string& text, size_t width) {
  if (text.size() < width) line->append(width - text.size(), ' ');
  line->append(text);
}

// Appends n as printf's "%3d" does (n is never negative here).
void append_count(std::string* line, int n) {
  char digits[12];
  size_t len = 0;
  do {
    digits[len++] = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (len < 3) line->append(3 - len, ' ');
  while (len > 0) line->push_back(digits[--len]);
}

// "User %3d: %30s |%s|\n", formatted by hand: it is written once per user.
void print_user_line(std::string* line, int counter, const std::string& name, const std::string& key) {
  line->assign("User ");
  append_count(line, counter);
  line->append(": ");
  append_right(line, name, 30);
  line->append(" |");
  line->append(key);
  line->append("|\n");
  std::fwrite(line->data(), 1, line->size(), stdout);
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
  std::string line, name, key;  // reused: no allocation per user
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
    print_user_line(&line, counter, name, key);
    ++counter;
    offset += kUsrSize;
  }
  return usr_status == kUsrEnd ? 1 : -1;
}
