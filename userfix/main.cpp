// USERFIX: converts every record of USER.DAT in the current directory from
// the previous form to the current one. The converted file is written as
// USER.DAT.tmp and takes the name USER.DAT only once it is complete and on
// the disk, so USER.DAT is whole at every instant, in its old form or its
// new one. USER.DAT is locked exclusively for the whole run, and the records
// converted are those of the file locked.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/info_request.h"
#include "formats/scramble.h"
#include "formats/user_record.h"
#include "platform/config.h"
#include "platform/console.h"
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

// The same, then the host path and the reason on standard error.
int fail(const char* message, const std::string& host_path, const std::string& reason) {
  fail(message);
  std::fprintf(stderr, "userfix: %s: %s\n", host_path.c_str(), reason.c_str());
  return 1;
}

int fail(const char* message, const std::string& host_path, int error) {
  return fail(message, host_path, dos_strerror(error ? error : EIO));
}

// The host path the replacement found for USER.DAT.
std::string final_host(const ReplaceFile& r) { return r.host.empty() ? dos_host_path(kUserFile) : r.host; }

// The file that failed in the replacement: the temporary file once it was
// being made, else USER.DAT.
std::string failed_host(const ReplaceFile& r) { return r.host_temp.empty() ? final_host(r) : r.host_temp; }

// Why the replacement failed; a lock held elsewhere is "in use by another
// program".
std::string replace_text(const ReplaceFile& r) {
  return r.status == kReplaceInUse ? "in use by another program" : replace_reason(r);
}

void print_usage() {
  std::fputs(
      "\n\nUSERFIX.EXE converts every record of USER.DAT in the current directory\n"
      "from the previous record form to the current one: it fills in first-use\n"
      "stamps and user identifiers and scrambles the passwords. This cannot be\n"
      "undone: back up USER.DAT before you run it.\n\n"
      "Usage (no arguments), in the directory that holds USER.DAT:\n\tUSERFIX\n",
      stdout);
}

// The old records, read through the replacement's own descriptor of
// USER.DAT: the file it holds locked and will rename over, not whatever a
// second lookup of the name might find. Its size in *size. nullptr with
// errno when there is none (USER.DAT went meanwhile).
FILE* open_locked_old(const ReplaceFile& r, off_t* size) {
  if (r.final_fd < 0) {
    errno = ENOENT;
    return nullptr;
  }
  // A second descriptor of the same open file: the lock stays the
  // replacement's, and so does its descriptor.
  const int fd = ::fcntl(r.final_fd, F_DUPFD_CLOEXEC, 0);
  struct stat st {};
  FILE* f = fd < 0 || ::fstat(fd, &st) != 0 ? nullptr : dos_fdopen(fd, "rb");
  if (!f && fd >= 0) {
    const int error = errno;
    dos_close(fd);
    errno = error;
  }
  *size = st.st_size;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  if (const int answered = console_answer(info_request(argc, argv), "userfix", print_usage, 1); answered >= 0)
    return answered;
  if (config_for_run(argc, argv, "userfix") != 1) return 1;

  // USERFIX takes no arguments. A mistyped request for help must not rewrite
  // every user record: any other argument shows the usage and touches
  // nothing.
  if (argc > 1) {
    print_usage();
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
    const std::string missing = dos_host_path(kUserFile);
    if (dos_find_file(kOldFile, &entry))
      return fail("No USER.DAT file: USER.OLD holds the complete user data; restore it first", missing, ENOENT);
    return fail("Failed to open old USER.DAT file", missing, ENOENT);
  }
  ReplaceFile new_file;
  if (replace_open(&new_file, kUserFile) != 1) {
    if (new_file.status == kReplaceInUse)
      return fail("USER.DAT file is in use", failed_host(new_file), replace_text(new_file));
    return fail("Failed to open new USER.DAT file", failed_host(new_file), replace_text(new_file));
  }
  off_t size = 0;
  DosFile old_file(open_locked_old(new_file, &size));
  if (!old_file) return fail("Failed to open old USER.DAT file", final_host(new_file), errno);
  // Sized under the lock: a piece shorter than a record is damage to be
  // looked at, not something to drop quietly.
  if (size % off_t(kUsrSize) != 0)
    return fail("USER.DAT ends in a piece shorter than a record; nothing was converted", final_host(new_file),
                std::to_string(size) + " bytes, not a whole number of " + std::to_string(kUsrSize) + "-byte records");

  RunStamp stamp{int32_t(uint32_t(clock_seconds()))};
  if (convert_user_file(old_file.get(), new_file.f, &stamp, modulus) != 1) {
    const int error = errno;
    if (convert_status == kConvertReadError)
      return fail("Failed to read old USER.DAT file", final_host(new_file), error);
    return fail("Failed to write new USER.DAT file", new_file.host_temp, error);
  }
  // The old file, and its lock, go once the new one has the name.
  if (replace_commit(&new_file) != 1) {
    fail("Failed to write new USER.DAT file", new_file.in_place ? final_host(new_file) : failed_host(new_file),
         replace_text(new_file));
    // Renamed, but its directory could not be forced to the disk.
    if (new_file.in_place)
      std::fprintf(stderr, "userfix: %s: already replaced by this run\n", final_host(new_file).c_str());
    return 1;
  }
  old_file.reset();
  std::printf("\nDone!\n");
  // Lost listing lines lose no work, but the run says so.
  if (!console_lost()) return 0;
  std::fprintf(stderr, "userfix: standard output: %s\n", dos_strerror(errno ? errno : EIO).c_str());
  return 1;
}
