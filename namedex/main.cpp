// NAMEDEX: rebuilds the user-name index user.ndx from the user file.
//
//   namedex [user-file]        (default "user.dat"; further arguments ignored)
//
// Exit statuses: man/namedex.1, EXIT STATUS.
// The index is built as user.ndx.tmp and renamed to user.ndx only after a
// complete run, so an existing user.ndx stays whole until then. The user
// file is locked shared and user.ndx exclusively for the whole run, until
// the new index is in place. The index is written through the descriptor
// that created user.ndx.tmp, never through its name, so a name put there
// meanwhile is neither followed nor filled. The listing is not the work: a
// lost standard output changes the exit status only.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CBT/cbtree.h"
#include "namedex/index_users.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

namespace {

constexpr int16_t kBufferCount = 8;
constexpr int16_t kBlockSize = 512;
constexpr const char* kIndexPath = "user.ndx";
constexpr const char* kDefaultUserFile = "user.dat";
constexpr size_t kUserPathMax = 79;  // the board's 80-byte path buffer

constexpr int kExitDone = 1;
constexpr int kExitConsoleLost = 3;  // done, but standard output was lost
constexpr int kExitIndexFailed = 255;
constexpr int kExitNoUserFile = 2;  // also: reading it failed

// Ends the run after a failure in the user file: the library is shut down,
// its own status no longer matters.
int end_without_users() {
  cbexit();
  return kExitNoUserFile;
}

// Whether the temporary name still names the file the replacement created:
// another program may have put something else (a symlink) under it, which
// the rename would make user.ndx.
bool temp_still_ours(const ReplaceFile& r) {
  struct stat ours {}, named {};
  return ::fstat(r.fd, &ours) == 0 && ::lstat(r.host_temp.c_str(), &named) == 0 && ours.st_dev == named.st_dev &&
         ours.st_ino == named.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  // A line per user: into a file or a pipe they go 64 KiB at a time; a
  // terminal keeps its line buffering, so the sysop sees the run progress.
  static char stdout_buffer[64 * 1024];
  if (!isatty(fileno(stdout))) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  if (cbinit(kBufferCount, 0) != 1) {
    cbprterr();
    return kExitIndexFailed;
  }

  const std::string user_path = argc > 1 ? argv[1] : kDefaultUserFile;
  if (user_path.size() > kUserPathMax) {
    std::printf("User file path longer than %zu characters: %s\n", kUserPathMax, user_path.c_str());
    return end_without_users();
  }
  // Shared: other readers may run alongside, a run that rewrites it may not,
  // until the new index is in place.
  DosFile users(dos_fopen_locked(user_path, "rb", kDosLockShared));
  if (!users) {
    std::printf(errno == EWOULDBLOCK ? "User file %s is in use\n" : "Cannot open user file %s\n", user_path.c_str());
    return end_without_users();
  }
  if (user_file_readable(users.get()) != 1) {
    std::printf("Error reading user file %s\n", user_path.c_str());
    return end_without_users();
  }

  ReplaceFile index_file;
  if (replace_open_fd(&index_file, kIndexPath) != 1) {
    std::printf(index_file.status == kReplaceInUse ? "Index file %s is in use\n" : "Cannot create index file %s\n",
                kIndexPath);
    cbexit();
    return kExitIndexFailed;
  }
  // User names sort with letters folded to upper case: the board reads the
  // index in that order.
  Tree* tree = cbcreate_fd(index_file.fd, index_file.temp.c_str(), cbkeycmp_upper, kBlockSize);
  if (!tree) {
    cbprterr();
    cbexit();
    return kExitIndexFailed;
  }

  bool index_failed = false;
  const int read_ok = index_users(users.get(), tree, &index_failed);
  // A failed close is reported even when cbexit's second attempt succeeds:
  // the index file met a write or close error.
  const int closed = cbclose(tree);
  if (closed != 1) cbprterr();
  const int shut = cbexit();
  if (shut != 1) cbprterr();
  if (read_ok != 1) {
    std::printf("Error reading user file %s\n", user_path.c_str());
    return kExitNoUserFile;
  }
  if (closed != 1 || shut != 1 || index_failed) return kExitIndexFailed;
  // Forced to the disk first, so that the name is looked at last before the
  // rename.
  if (replace_sync(&index_file) != 1 || !temp_still_ours(index_file) || replace_commit(&index_file) != 1) {
    std::printf("Cannot write index file %s\n", kIndexPath);
    return kExitIndexFailed;
  }
  return console_lost() ? kExitConsoleLost : kExitDone;
}
