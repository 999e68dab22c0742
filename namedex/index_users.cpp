#include "namedex/index_users.h"

#include <cstdint>
#include <string>

#include "formats/user_record.h"
#include "namedex/name_key.h"
#include "platform/dos_file.h"

int user_file_readable(FILE* users) {
  uint8_t rec[kUsrSize];
  if (read_usr(users, rec) != 1 && usr_status != kUsrEnd) return -1;
  return dos_fseek(users, 0, SEEK_SET) == 0 ? 1 : -1;
}

int index_users(FILE* users, Tree* tree, bool* index_failed) {
  uint8_t rec[kUsrSize];
  int counter = 0;
  uint32_t offset = 0;  // items are 32 bits; a DOS user file stays far below
  while (read_usr(users, rec) == 1) {
    // At most the field's 36 bytes, also when the terminator is missing.
    const std::string name = usr_name(rec);
    const std::string key = name_key(name);
    if (cbinsert(tree, key.data(), int(key.size()), Item(offset), 0) != 1) {
      if (cberrcode != CB_ERR_DUP_KEY) *index_failed = true;
      cbprterr();
      std::printf("\nName = |%s|\n", key.c_str());
    }
    std::printf("User %3d: %30s |%s|\n", counter, name.c_str(), key.c_str());
    ++counter;
    offset += kUsrSize;
  }
  return usr_status == kUsrEnd ? 1 : -1;
}
