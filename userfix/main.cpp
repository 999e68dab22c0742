// USERFIX: converts every record of USER.DAT in the current directory from
// the previous form to the current one. The old file is kept as USER.OLD
// while the new USER.DAT is written, and deleted only once the new file is
// complete, so the user data exists whole at every moment.
#include <cstdio>

#include "formats/scramble.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"
#include "userfix/convert.h"

namespace {

constexpr const char* kUserFile = "USER.DAT";
constexpr const char* kOldFile = "USER.OLD";

int fail(const char* message) {
  std::printf("\n\n %s\n\n", message);
  return 1;
}

// Moves USER.DAT aside as USER.OLD. An earlier USER.OLD goes only when there
// is a USER.DAT to take its place: after an interrupted run it may be the
// only copy.
int move_user_file_aside() {
  DosDirEntry entry;
  if (!dos_find_file(kUserFile, &entry)) return -1;
  if (dos_exists(kOldFile)) dos_remove(kOldFile);
  return dos_rename(kUserFile, kOldFile) == 0 ? 1 : -1;
}

// After a failed copy the partial USER.DAT goes, so that a second run finds
// no USER.DAT and leaves USER.OLD, the complete copy, alone.
int abandon_new_file(FILE* partial, const char* message) {
  if (partial) dos_fclose(partial);
  dos_remove(kUserFile);
  return fail(message);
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

  if (move_user_file_aside() != 1) return fail("Failed to open old USER.DAT file");
  DosFile old_file(dos_fopen(kOldFile, "rb"));
  if (!old_file) return fail("Failed to open old USER.DAT file");
  FILE* new_file = dos_fopen(kUserFile, "wb");
  if (!new_file) return fail("Failed to open new USER.DAT file");

  RunStamp stamp{int32_t(uint32_t(clock_seconds()))};
  if (convert_user_file(old_file.get(), new_file, &stamp, modulus) != 1)
    return abandon_new_file(new_file, convert_status == kConvertReadError
                                          ? "Failed to read old USER.DAT file"
                                          : "Failed to write new USER.DAT file");
  if (dos_fclose(new_file) != 0) return abandon_new_file(nullptr, "Failed to write new USER.DAT file");

  std::printf("\nDone!\n");
  old_file.reset();
  dos_remove(kOldFile);
  return 0;
}
