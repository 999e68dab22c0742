/*
 * Runs a whole program once per fuzz input in a process of its own and aborts the fuzzer when the
 * run ends in an unexpected way. start_program_server forks a long-lived server, which has to
 * exist before run_program is called. Each request goes to it through a pipe; the server forks a
 * child that sets up its environment, confines itself to the board directory and calls the
 * program's main. The wait status returns through a second pipe, and coverage counters return
 * through memory shared by all three processes.
 */
#include "fuzz/support/child_run.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_util.h"

// The edge counters of the instrumented code (one section in a static link).
extern "C" __attribute__((weak)) uint8_t __start___sancov_cntrs[];
// Weak, so that a build without these counters still links; both addresses are then null, which
// start_program_server tests for.
extern "C" __attribute__((weak)) uint8_t __stop___sancov_cntrs[];

namespace {

// Failed set-up steps in the child and a failed fork are reported with this code too. The
// program's own exit statuses have to stay clear of 86 and 87.
constexpr int kChildDied = 86;     // sanitizer report or leak in the child
constexpr int kNotConfined = 87;   // the kernel refused the confinement

std::string confine_root;  // board directory of the running child
// Mapped before the server is forked, so server and children inherit the same pages. Null when
// there are no counters or the mapping failed; coverage is then not carried back.
uint8_t* shared_counters = nullptr;
size_t counter_count = 0;

void child_died() { _exit(kChildDied); }

#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

// The O_PATH descriptor only names the place the rule applies to. The kernel's rule does not
// depend on it afterwards, so it is closed at once.
int add_beneath(int ruleset, const char* path, uint64_t access) {
  int fd = ::open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return -1;
  landlock_path_beneath_attr rule{};
  rule.allowed_access = access;
  rule.parent_fd = fd;
  long r = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  ::close(fd);
  return r == 0 ? 0 : -1;
}

// Confines this process and its children to `root` (Landlock): every file
// access outside it fails, whatever path the program forms from its input.
// /proc stays readable for the sanitizer runtime (the leak check reads the
// memory map). False when the kernel offers no Landlock.
bool confine_to(const std::string& root) {
  // With the version flag this call makes no ruleset; it returns the Landlock ABI number, or a
  // negative value on failure.
  long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  uint64_t all = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
                 LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                 LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                 LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                 LANDLOCK_ACCESS_FS_MAKE_SYM;
  // A kernel refuses a ruleset that names rights it does not know, so the later rights are added
  // only from the ABI that introduced them.
  if (abi >= 2) all |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) all |= LANDLOCK_ACCESS_FS_TRUNCATE;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = all;
  int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return false;
  // The order counts: rules are added before the ruleset is enforced, and without privileges the
  // kernel accepts the enforcement only after no_new_privs is set. The first failure stops the
  // chain.
  bool ok = add_beneath(ruleset, root.c_str(), all) == 0 &&
            add_beneath(ruleset, "/proc", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR) == 0 &&
            ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return ok;
}

}  // namespace

namespace fuzz {

namespace {

// The child's end with `status`: its coverage copied back, the leak check.
[[noreturn]] void finish_program_child(int status) {
  // _exit does not flush stdio, so it is done here. Counters are copied before the leak check so
  // that a leaking run has already handed over its coverage.
  std::fflush(nullptr);
  if (shared_counters && counter_count) std::memcpy(shared_counters, __start___sancov_cntrs, counter_count);
  if (__lsan_do_recoverable_leak_check() != 0) _exit(kChildDied);
  _exit(status);
}

}  // namespace

namespace {

// Stays 0 in the server and its children, as it is set only on the parent's side of the fork.
pid_t server_pid = 0;
int to_server = -1, from_server = -1;
ProgramMain server_program = nullptr;

bool write_all(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t w = ::write(fd, c, n);
    if (w < 0 && errno == EINTR) continue;  // the fuzzer's timer ticks
    if (w <= 0) return false;
    c += w;
    n -= size_t(w);
  }
  return true;
}

bool read_all(int fd, void* p, size_t n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    ssize_t r = ::read(fd, c, n);
    if (r < 0 && errno == EINTR) continue;  // the fuzzer's timer ticks
    // Zero means the other end has closed its pipe, which is how the server learns that the fuzzer
    // is gone.
    if (r <= 0) return false;
    c += r;
    n -= size_t(r);
  }
  return true;
}

// One run in a fresh child of the server. Request: board directory, then
// the environment settings, an empty string, then the arguments.
[[noreturn]] void run_child(const std::vector<std::string>& request, const std::string& log) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  __sanitizer_set_death_callback(child_died);
  ::signal(SIGALRM, SIG_DFL);
  ::alarm(kChildSeconds);
  confine_root = request[0];
  if (::chdir(confine_root.c_str()) != 0) _exit(kChildDied);
  for (char d = 'A'; d <= 'Z'; ++d)
    ::setenv((std::string("WREN_DRIVE_") + d).c_str(), confine_root.c_str(), 1);
  size_t i = 1;
  // For {root, "WREN=C:\BBS.PRM", "", "delve", "/F"} the loop stops at index 2 and the arguments
  // start at 3. An empty setting would end the list early.
  for (; i < request.size() && !request[i].empty(); ++i) {
    size_t eq = request[i].find('=');
    ::setenv(request[i].substr(0, eq).c_str(), request[i].substr(eq + 1).c_str(), 1);
  }
  std::vector<std::string> args(request.begin() + long(i < request.size() ? i + 1 : i), request.end());
  std::vector<char*> argv;
  // These pointers lead into args, which must not change from here on.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // No input read from the fuzzer's terminal, not even through /proc.
  int null_in = ::open("/dev/null", O_RDONLY);
  if (null_in < 0 || ::dup2(null_in, STDIN_FILENO) < 0) _exit(kChildDied);
  // The log lies outside the board directory, so it has to be opened before confine_to;
  // descriptors already open keep working afterwards. It is truncated for each run and so holds
  // the last run's error output.
  if (!std::getenv("WREN_FUZZ_SHOW")) {
    int null = ::open("/dev/null", O_WRONLY);
    int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err < 0) _exit(kChildDied);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
  }
  if (!confine_to(confine_root)) _exit(kNotConfined);
  finish_program_child(server_program(int(args.size()), argv.data()));
}

[[noreturn]] void serve(int in, int out, const std::string& log) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The sanitizers' symbolizer, started here, outside the confinement, and
  // shared by the children: a confined child could neither run it nor let
  // it read the program's debug information.
  char frame[256];
  __sanitizer_symbolize_pc(reinterpret_cast<void*>(&serve), "%p %F %L", frame, sizeof frame);
  for (;;) {
    uint32_t n = 0;
    if (!read_all(in, &n, sizeof n)) _exit(0);
    std::string bytes(n, '\0');
    if (n && !read_all(in, &bytes[0], n)) _exit(0);
    std::vector<std::string> request;
    // Each piece ends in a NUL, so "r\0A=1\0\0x\0" splits into "r", "A=1", "" and "x", and the
    // empty marker survives as an element.
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find('\0', at);
      request.push_back(bytes.substr(at, end - at));
      at = end + 1;
    }
    if (request.empty()) _exit(0);
    pid_t pid = ::fork();
    if (pid == 0) run_child(request, log);
    int wstatus = 0;
    // Shaped like the wait status of a normal exit, which keeps the exit code in the second byte:
    // 86 << 8 reads back as 86.
    if (pid < 0)
      wstatus = kChildDied << 8;
    else
      while (::waitpid(pid, &wstatus, 0) < 0) {
      }
    if (!write_all(out, &wstatus, sizeof wstatus)) _exit(0);
  }
}

}  // namespace

void start_program_server(ProgramMain program) {
  if (server_pid) return;
  // Set before the fork, because the server and its children get the program by inheriting this
  // variable.
  server_program = program;
  if (__start___sancov_cntrs && __stop___sancov_cntrs > __start___sancov_cntrs) {
    counter_count = size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
    void* map = ::mmap(nullptr, counter_count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    shared_counters = map == MAP_FAILED ? nullptr : static_cast<uint8_t*>(map);
  }
  const std::string log = scratch_dir() + "/child.log";
  int request[2], reply[2];
  if (::pipe(request) != 0 || ::pipe(reply) != 0) {
    std::perror("pipe");
    std::abort();
  }
  // Text still buffered here would be copied into every child and written again by its final
  // flush.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  // Each side closes the pipe ends it does not use. If the server kept the writing end of its own
  // request pipe, it would never see end of file.
  if (pid == 0) {
    ::close(request[1]);
    ::close(reply[0]);
    serve(request[0], reply[1], log);
  }
  ::close(request[0]);
  ::close(reply[1]);
  server_pid = pid;
  to_server = request[1];
  from_server = reply[0];
}

void run_program(const std::string& board_dir, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, std::initializer_list<int> statuses) {
  if (!server_pid) {
    std::fprintf(stderr, "run_program: no program server (start_program_server)\n");
    std::abort();
  }
  // Layout: directory, settings, an empty string, arguments, each closed by a NUL. None of the
  // strings may therefore contain one.
  std::string bytes = board_dir + '\0';
  for (const std::string& e : env) bytes += e + '\0';
  bytes += '\0';
  for (const std::string& a : args) bytes += a + '\0';
  uint32_t n = uint32_t(bytes.size());
  int wstatus = 0;
  if (!write_all(to_server, &n, sizeof n) || !write_all(to_server, bytes.data(), n) ||
      !read_all(from_server, &wstatus, sizeof wstatus)) {
    int server_status = 0;
    // WNOHANG, because the server may still be alive although a pipe failed; a plain wait could
    // then block for good.
    pid_t gone = ::waitpid(server_pid, &server_status, WNOHANG);
    std::fprintf(stderr, "run_program: the program server has gone (%s %d)\n",
                 gone != server_pid ? "still there" : WIFSIGNALED(server_status) ? "signal" : "exit",
                 gone != server_pid ? 0 : WIFSIGNALED(server_status) ? WTERMSIG(server_status) : WEXITSTATUS(server_status));
    std::abort();
  }
  // The child's counters replace the fuzzer's own values instead of being added to them. The
  // shared copy is then zeroed so that nothing of this run is left for the next.
  if (shared_counters) {
    std::memcpy(__start___sancov_cntrs, shared_counters, counter_count);
    std::memset(shared_counters, 0, counter_count);
  }
  // Only a normal exit with a listed status counts as expected; an end by signal never does,
  // whatever the list holds.
  bool expected = false;
  if (WIFEXITED(wstatus))
    for (int s : statuses) expected = expected || WEXITSTATUS(wstatus) == s;
  if (expected) return;
  std::string text;
  if (FILE* f = std::fopen((scratch_dir() + "/child.log").c_str(), "rb")) {
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    std::fclose(f);
  }
  std::fprintf(stderr, "---- program run (child) ----\n%s\n-----------------------------\n", text.c_str());
  if (WIFSIGNALED(wstatus))
    std::fprintf(stderr, "program run ended by signal %d%s\n", WTERMSIG(wstatus),
                 WTERMSIG(wstatus) == SIGALRM ? " (ran too long: a hang)" : "");
  else if (WEXITSTATUS(wstatus) == kChildDied)
    std::fprintf(stderr, "program run: sanitizer report or leak (above)\n");
  else if (WEXITSTATUS(wstatus) == kNotConfined)
    std::fprintf(stderr, "program run: the kernel offers no Landlock to confine it to the board\n");
  else
    std::fprintf(stderr, "program run: unexpected exit status %d\n", WEXITSTATUS(wstatus));
  // Ending the fuzzer process here is what makes the engine report the current input as a crash.
  std::abort();
}

}  // namespace fuzz
