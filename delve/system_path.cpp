// The system directory: WREN names the parameter file, whose string field
// system_path holds the directory. Only the fixed record's first 797 bytes
// and the one string are read, under a shared lock.
#include <cerrno>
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

// No system directory: the message, then why on the error stream.
int no_system_dir(DelveRun& run, const std::string& message, const std::string& host, const std::string& reason) {
  say(message);
  explain(host, reason);
  mark_failed(run.areas, kNoArea);
  return -1;
}

}  // namespace

int find_system_path(DelveRun& run, std::string* shown, std::string* dir) {
  const char* value = std::getenv("WREN");
  if (!value) return no_system_dir(run, "\nSET WREN= doesn't exist in your environment!\n", "WREN", "not set");
  std::string name = value;
  if (name.size() > kNameMax) {
    // A cut name could open some other file: refuse it instead.
    return no_system_dir(run, "\nSET WREN= is longer than " + std::to_string(kNameMax) + " characters!\n", "WREN",
                         std::to_string(name.size()) + " characters long");
  }
  if (name.find('.') == std::string::npos) name += ".PRM";

  const std::string host = host_of(name);
  DosFile f(dos_fopen_locked(name, "rb", kDosLockShared));
  if (!f) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      in_use(run.areas, kNoArea, name, host);
      return -1;
    }
    return no_system_dir(run, "\nFailed to open " + name + "!\n", host, reason_of(error));
  }
  uint8_t head[kHeadSize];
  size_t got = dos_fread(head, 1, sizeof head, f.get());
  const int read_error = errno;
  const auto read_failed = [&f] { return std::ferror(f.get()) != 0; };
  if (got == 0 || head[kPrmVersion] != kPrmVersion18) {
    return no_system_dir(run, "\nWrong PRM version!\n", host,
                         read_failed() ? reason_of(read_error)
                         : got == 0    ? "the file is empty"
                                       : "layout version " + std::to_string(head[kPrmVersion]) + ", not 18");
  }
  if (got < kPrmV18Size) {
    return no_system_dir(run, "\n" + name + " is cut short!\n", host,
                         read_failed() ? reason_of(read_error)
                                       : std::to_string(got) + " bytes, where the fixed record of version 18 takes " +
                                             std::to_string(kPrmV18Size));
  }
  uint16_t offset = le16(head + kPrmSystemPath);
  uint8_t text[kPathMax];
  size_t len = 0;
  int error = 0;  // of a failed seek or read
  if (offset != 0) {
    if (dos_fseek(f.get(), long(kPrmV18Size + offset), SEEK_SET) != 0)
      error = errno ? errno : EIO;
    else if ((len = dos_fread(text, 1, sizeof text, f.get())) == 0 && read_failed())
      error = errno ? errno : EIO;
  }
  if (len == 0) {
    return no_system_dir(run, "\nNo system path in " + name + "!\n", host,
                         offset == 0 ? "PATH System is not set"
                         : error     ? reason_of(error)
                                     : "PATH System (at offset " + std::to_string(offset) +
                                           " of the strings) lies past the end of the file");
  }
  *shown = field_text(text, len);
  // A path stored in the board stays on the drives the sysop mapped.
  std::string why;
  if (!dos_board_path(*shown, dir, &why)) {
    refuse(run.areas, kNoArea, *shown, why);
    return -1;
  }
  return 1;
}
