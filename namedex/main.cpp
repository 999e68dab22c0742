// NAMEDEX: rebuilds the user-name index user.ndx from the user file.
//
//   namedex [user-file]        (default "user.dat"; further arguments ignored)
//   namedex --help | --version (as the first argument: reads and writes nothing)
//
// Exit statuses: man/namedex.1, EXIT STATUS. After each failure reported on
// standard output, a line on standard error names the file that failed, as
// a host path, and why.
// The index is built as user.ndx.tmp and renamed to user.ndx only after a
// complete run, so an existing user.ndx stays whole until then. The user
// file is locked shared and user.ndx exclusively for the whole run, until
// the new index is in place. The index is written through the descriptor
// that created user.ndx.tmp, never through its name, and the rename refuses
// a name put there meanwhile. The listing is not the work: a lost standard
// output changes the exit status only.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CBT/cbtree.h"
#include "common/version.h"
#include "namedex/index_users.h"
#include "namedex/messages.h"
#include "platform/config.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

constexpr int16_t kBufferCount = kPoolStart;
constexpr int16_t kBlockSize = 512;
constexpr const char* kIndexPath = "user.ndx";
constexpr const char* kDefaultUserFile = "user.dat";
constexpr size_t kUserPathMax = 79;  // the board's 80-byte path buffer

constexpr int kExitHelp = 0;
constexpr int kExitDone = 1;
constexpr int kExitConsoleLost = 3;  // done, but standard output was lost
constexpr int kExitIndexFailed = 255;
constexpr int kExitNoUserFile = 2;  // also: reading it failed, a bad setting

constexpr const char* kUsage =
    "usage: namedex [user-file]\n"
    "  Rebuilds the user-name index user.ndx in the current directory from\n"
    "  the user file (default user.dat) and lists every user.\n"
    "  --help     this text\n"
    "  --version  the version\n";

// Ends the run after a failure in the user file: the library is shut down,
// its own status no longer matters.
int end_without_users() {
  cbexit();
  return kExitNoUserFile;
}

// A run's standard output that did not reach its file: said on standard
// error; the status of a lost console when the run has no worse one.
int finish(int status) {
  errno = 0;  // the reason of a failed flush, not of something earlier
  if (!console_lost()) return status;
  std::fprintf(stderr, "namedex: standard output: %s\n", std::strerror(errno ? errno : EIO));
  return status == kExitDone || status == kExitHelp ? kExitConsoleLost : status;
}

// The pool's cap from WREN_NAMEDEX_MEMORY (set by the environment, or by
// Memory in [namedex] of the settings file): 1, or -1 after saying on
// standard error what is wrong with it.
int read_pool_plan(PoolPlan* plan) {
  plan->block_size = kBlockSize;
  const char* text = std::getenv("WREN_NAMEDEX_MEMORY");
  if (!text) return 1;
  std::string why;
  if (config_memory_kib(text, &plan->cap_kib, &why) == 1) return 1;
  std::fprintf(stderr, "namedex: WREN_NAMEDEX_MEMORY: '%s' is no value of it: %s\n", text, why.c_str());
  return -1;
}

// The run; its exit status before the console is looked at.
int run(int argc, char** argv) {
  // Only as the first argument; any other is the user file's path.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return kExitHelp;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("namedex (wrenutil) %s\n", kWrenVersion);
    return kExitHelp;
  }
  PoolPlan plan;
  if (read_pool_plan(&plan) != 1) return kExitNoUserFile;
  // A line per user: into a file or a pipe they go 64 KiB at a time; a
  // terminal keeps its line buffering, so the sysop sees the run progress.
  console_buffer_output();
  errno = 0;
  if (cbinit(kBufferCount, 0) != 1) {
    const int error = errno;
    cbprterr();
    say_failure(dos_host_path(kIndexPath), library_reason(error));
    return kExitIndexFailed;
  }

  const std::string user_path = argc > 1 ? argv[1] : kDefaultUserFile;
  if (user_path.size() > kUserPathMax) {
    std::printf("User file path longer than %zu characters: %s\n", kUserPathMax, user_path.c_str());
    say_failure(dos_host_path(user_path), dos_strerror(ENAMETOOLONG));
    return end_without_users();
  }
  // Shared: other readers may run alongside, a run that rewrites it may not,
  // until the new index is in place.
  DosFile users(dos_fopen_locked(user_path, "rb", kDosLockShared));
  if (!users) {
    const int error = errno;
    std::printf(error == EWOULDBLOCK ? "User file %s is in use\n" : "Cannot open user file %s\n", user_path.c_str());
    say_failure(dos_host_path(user_path), open_reason(error));
    return end_without_users();
  }
  errno = 0;
  if (user_file_readable(users.get()) != 1) {
    const int error = errno;
    std::printf("Error reading user file %s\n", user_path.c_str());
    say_failure(dos_host_path(user_path), dos_strerror(error ? error : EIO));
    return end_without_users();
  }

  ReplaceFile index_file;
  if (replace_open_fd(&index_file, kIndexPath) != 1) {
    std::printf(index_file.status == kReplaceInUse ? "Index file %s is in use\n" : "Cannot create index file %s\n",
                kIndexPath);
    say_failure(replace_failed_path(index_file), replace_failed_reason(index_file));
    cbexit();
    return kExitIndexFailed;
  }
  IndexRun pass;
  pass.index_host = index_file.host_temp;
  // User names sort with letters folded to upper case: the board reads the
  // index in that order.
  errno = 0;
  Tree* tree = cbcreate_fd(index_file.fd, index_file.temp.c_str(), cbkeycmp_upper, kBlockSize);
  if (!tree) {
    const int error = errno;
    cbprterr();
    say_failure(pass.index_host, library_reason(error));
    cbexit();
    return kExitIndexFailed;
  }

  const int read_ok = index_users(users.get(), tree, plan, &pass);
  // A failed close is reported even when cbexit's second attempt succeeds:
  // the index file met a write or close error.
  errno = 0;
  const int closed = cbclose(tree);
  if (closed != 1) {
    const int error = errno;
    cbprterr();
    say_failure(pass.index_host, library_reason(error));
  }
  errno = 0;
  const int shut = cbexit();
  if (shut != 1) {
    const int error = errno;
    cbprterr();
    say_failure(pass.index_host, library_reason(error));
  }
  if (read_ok != 1) {
    std::printf("Error reading user file %s\n", user_path.c_str());
    say_failure(dos_host_path(user_path), dos_strerror(pass.read_error ? pass.read_error : EIO));
    return kExitNoUserFile;
  }
  if (closed != 1 || shut != 1 || pass.index_failed) return kExitIndexFailed;
  // Forced to the disk first; the rename then refuses a temporary name that
  // no longer names the file written (another program put something there).
  if (replace_sync(&index_file) != 1 || replace_commit(&index_file) != 1) {
    std::printf("Cannot write index file %s\n", kIndexPath);
    if (index_file.in_place)
      say_failure(index_file.host, "its directory could not be forced to the disk (" + replace_reason(index_file) +
                                       "): the new index is in place but may not outlast a power cut");
    else
      say_failure(replace_failed_path(index_file), replace_failed_reason(index_file));
    return kExitIndexFailed;
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  if (config_for_run(argc, argv, "namedex") != 1) return 2;
  return finish(run(argc, argv));
}
