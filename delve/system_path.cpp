// The system directory: WREN names the parameter file, whose string field
// system_path holds the directory. Only the fixed record's first 797 bytes
// and the one string are read.
#include <cstdlib>

#include "delve/delve.h"
#include "common/le.h"
#include "formats/prm.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {
constexpr size_t kNameMax = 79;       // characters of WREN taken as the file name
constexpr size_t kHeadSize = 797;     // what is read of the fixed record
constexpr size_t kPathMax = 79;       // characters of system_path
}  // namespace

int find_system_path(std::string* shown, std::string* dir) {
  const char* value = std::getenv("WREN");
  if (!value) {
    say("\nSET WREN= doesn't exist in your environment!\n");
    return -1;
  }
  std::string name = value;
  if (name.size() > kNameMax) {
    // A cut name could open some other file: refuse it instead.
    say("\nSET WREN= is longer than " + std::to_string(kNameMax) + " characters!\n");
    return -1;
  }
  if (name.find('.') == std::string::npos) name += ".PRM";

  DosFile f(dos_fopen(name, "rb"));
  if (!f) {
    say("\nFailed to open " + name + "!\n");
    return -1;
  }
  uint8_t head[kHeadSize];
  size_t got = dos_fread(head, 1, sizeof head, f.get());
  if (got == 0 || head[kPrmVersion] != kPrmVersion18) {
    say("\nWrong PRM version!\n");
    return -1;
  }
  if (got < kPrmV18Size) {
    say("\n" + name + " is cut short!\n");
    return -1;
  }
  uint16_t offset = le16(head + kPrmSystemPath);
  uint8_t text[kPathMax];
  size_t len = 0;
  if (offset != 0 && dos_fseek(f.get(), long(kPrmV18Size + offset), SEEK_SET) == 0)
    len = dos_fread(text, 1, sizeof text, f.get());
  if (len == 0) {
    say("\nNo system path in " + name + "!\n");
    return -1;
  }
  *shown = field_text(text, len);
  // A path stored in the board stays on the drives the sysop mapped.
  std::string why;
  if (!dos_board_path(*shown, dir, &why)) {
    refuse(*shown, why);
    return -1;
  }
  return 1;
}
