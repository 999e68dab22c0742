// NAMEDEX: rebuilds the user-name index user.ndx from the user file.
//
//   namedex [user-file]        (default "user.dat"; further arguments ignored)
//
// Exit statuses: man/namedex.1, EXIT STATUS.
// The index is built as user.ndx.tmp and renamed to user.ndx only after a
// complete run, so an existing user.ndx stays whole until then. The user
// file is locked shared and user.ndx exclusively for the whole run.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CBT/cbtree.h"
#include "namedex/index_users.h"
#include "platform/dos_file.h"
#include "platform/replace_file.h"

namespace {

constexpr int16_t kBufferCount = 8;
constexpr int16_t kBlockSize = 512;
constexpr const char* kIndexPath = "user.ndx";
constexpr const char* kDefaultUserFile = "user.dat";
constexpr size_t kUserPathMax = 79;  // the board's 80-byte path buffer

constexpr int kExitDone = 1;
constexpr int kExitIndexFailed = 255;
constexpr int kExitNoUserFile = 2;  // also: reading it failed

// Ends the run after a failure in the user file: the library is shut down,
// its own status no longer matters.
int end_without_users() {
  cbexit();
  return kExitNoUserFile;
}

}  // namespace

int main(int argc, char** argv) {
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
  DosFile users(dos_fopen(user_path, "rb"));
  if (!users) {
    std::printf("Cannot open user file %s\n", user_path.c_str());
    return end_without_users();
  }
  // Shared: other readers may run alongside, a run that rewrites it may not.
  if (dos_lock(fileno(users.get()), kDosLockShared) != 0) {
    if (errno == EWOULDBLOCK)
      std::printf("User file %s is in use\n", user_path.c_str());
    else
      std::printf("Cannot open user file %s\n", user_path.c_str());
    return end_without_users();
  }
  if (user_file_readable(users.get()) != 1) {
    std::printf("Error reading user file %s\n", user_path.c_str());
    return end_without_users();
  }

  ReplaceFile index_file;
  if (replace_open(&index_file, kIndexPath) != 1) {
    std::printf(index_file.status == kReplaceInUse ? "Index file %s is in use\n" : "Cannot create index file %s\n",
                kIndexPath);
    cbexit();
    return kExitIndexFailed;
  }
  // User names sort with letters folded to upper case: the board reads the
  // index in that order.
  Tree* tree = cbcreate(index_file.temp.c_str(), cbkeycmp_upper, kBlockSize);
  if (!tree) {
    cbprterr();
    cbexit();
    return kExitIndexFailed;
  }

  bool index_failed = false;
  const int read_ok = index_users(users.get(), tree, &index_failed);
  users.reset();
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
  if (replace_commit(&index_file) != 1) {
    std::printf("Cannot write index file %s\n", kIndexPath);
    return kExitIndexFailed;
  }
  return kExitDone;
}
