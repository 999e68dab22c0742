// USERFIX: converts every record of USER.DAT in the current directory from
// the previous form to the current one. The converted file is written as
// USER.DAT.tmp and takes the name USER.DAT only once it is complete and on
// the disk, so USER.DAT is whole at every instant, in its old form or its
// new one. USER.DAT is locked exclusively for the whole run.
#include <cstdio>

#include "formats/scramble.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"
#include "platform/replace_file.h"
#include "userfix/convert.h"

namespace {

constexpr const char* kUserFile = "USER.DAT";
// What an interrupted run of an earlier version left: the complete copy of
// the user data when there is no USER.DAT. Never deleted.
constexpr const char* kOldFile = "USER.OLD";

int fail(const char* message) {
  std::printf("\n\n %s\n\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** /*argv*/) {
  // USERFIX takes no arguments. A mistyped request for help must not rewrite
  // every user record: any argument shows the usage and touches nothing.
  if (argc > 1) {
    std::fputs(
        "\n\nUSERFIX.EXE converts every record of USER.DAT in the current directory\n"
        "from the previous record form to the current one: it fills in first-use\n"
        "stamps and user identifiers and scrambles the passwords. This cannot be\n"
        "undone: back up USER.DAT before you run it.\n\n"
        "Usage (no arguments), in the directory that holds USER.DAT:\n\tUSERFIX\n",
        stdout);
    return 1;
  }
  int modulus = 0;
  if (scramble_modulus_setting(&modulus) != 1) {
    std::printf("\n\n %s must be a number from 1 to %d\n\n", kScrambleModulusVariable,
                kScrambleModulusMax);
    return 1;
  }

  DosDirEntry entry;
  if (!dos_find_file(kUserFile, &entry)) {
    if (dos_find_file(kOldFile, &entry))
      return fail("No USER.DAT file: USER.OLD holds the complete user data; restore it first");
    return fail("Failed to open old USER.DAT file");
  }
  ReplaceFile new_file;
  if (replace_open(&new_file, kUserFile) != 1)
    return fail(new_file.status == kReplaceInUse ? "USER.DAT file is in use"
                                                 : "Failed to open new USER.DAT file");
  DosFile old_file(dos_fopen(kUserFile, "rb"));
  if (!old_file) return fail("Failed to open old USER.DAT file");
  // Sized under the lock: a piece shorter than a record is damage to be
  // looked at, not something to drop quietly.
  if (!dos_find_file(kUserFile, &entry)) return fail("Failed to open old USER.DAT file");
  if (entry.size % kUsrSize != 0)
    return fail("USER.DAT ends in a piece shorter than a record; nothing was converted");

  RunStamp stamp{int32_t(uint32_t(clock_seconds()))};
  if (convert_user_file(old_file.get(), new_file.f, &stamp, modulus) != 1)
    return fail(convert_status == kConvertReadError ? "Failed to read old USER.DAT file"
                                                    : "Failed to write new USER.DAT file");
  old_file.reset();
  if (replace_commit(&new_file) != 1) return fail("Failed to write new USER.DAT file");
  std::printf("\nDone!\n");
  return 0;
}
