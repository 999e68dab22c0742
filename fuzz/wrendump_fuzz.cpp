// wrendump's readers: one file of a kind chosen by the first byte, dumped as
// JSON Lines (to /dev/null). Input: u8 kind, then the file's bytes. The low
// four bits pick a slot of kFiles; a slot stays with its kind for good, so a
// kind added in a free slot leaves every saved input reading as before
// (bits 4 to 6 are ignored, free slots end the input). With bit 7 of the
// kind byte the file is named USER.DAT: the user file, which every kind but
// the user records refuses.
#include <algorithm>
#include <string>

#include "fuzz/support/fuzz_util.h"
#include "wrendump/dump.h"

namespace {

struct Named {
  DumpKind kind;
  const char* name;
};
constexpr Named kFiles[] = {
    {kKindPrm, "BBS.PRM"},         {kKindSysFile, "SysFile.Dat"}, {kKindSysMsg, "SysMsg.Dat"},
    {kKindSystem, "SYSTEM01.DAT"}, {kKindUser, "USER.DAT"},       {kKindFileDb, "filesbbs.dat"},
    {kKindMenu, "ENGLISH.MNU"},    {kKindIndex, "NAME.FDX"},      {kKindLread, "LREAD.DAT"},
    {kKindFilesBbs, "FILES.BBS"},
};
constexpr size_t kSlots = 16;
static_assert(sizeof kFiles / sizeof kFiles[0] <= kSlots, "every kind needs a slot of its own");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool quiet = (fuzz::quiet_stdout(), true);
  (void)quiet;
  const size_t slot = data[0] % kSlots;
  if (slot >= sizeof kFiles / sizeof kFiles[0]) return 0;
  const Named& file = kFiles[slot];
  const std::string& dir = fuzz::scratch_dir();
  fuzz::clear_dir(dir);
  // The file database is two files: the input split at its second byte.
  if (file.kind == kKindFileDb) {
    if (size < 2) return 0;
    const size_t adx = std::min(size - 2, size_t(data[1] % 8) * 18);
    fuzz::write_host_file(dir + "/filesbbs.adx", data + 2, adx);
    fuzz::write_host_file(dir + "/filesbbs.dat", data + 2 + adx, size - 2 - adx);
  } else if (data[0] & 0x80) {
    fuzz::write_host_file(dir + "/USER.DAT", data + 1, size - 1);
    if (dump_file(file.kind, dir + "/USER.DAT") != kDumpUnreadable && file.kind != kKindUser) __builtin_trap();
    std::fflush(stdout);
    return 0;
  } else {
    fuzz::write_host_file(dir + "/" + file.name, data + 1, size - 1);
  }
  (void)dump_file(file.kind, dir + "/" + file.name);
  std::fflush(stdout);
  return 0;
}
