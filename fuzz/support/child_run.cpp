#include "fuzz/support/child_run.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_util.h"

// The edge counters of the instrumented code (one section in a static link).
extern "C" __attribute__((weak)) uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((weak)) uint8_t __stop___sancov_cntrs[];

// The platform layer's path mapping, wrapped at link time
// (-Wl,--wrap=<mangled dos_host_path>).
std::string real_dos_host_path(const std::string& dos_path) asm(
    "__real__Z13dos_host_pathRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
std::string wrapped_dos_host_path(const std::string& dos_path) asm(
    "__wrap__Z13dos_host_pathRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");

extern "C" void __real_exit(int status) __attribute__((noreturn));
extern "C" void __wrap_exit(int status) __attribute__((noreturn));

namespace {

constexpr int kChildDied = 86;  // sanitizer report or leak in the child

bool in_child = false;
std::string confine_root;  // board directory of the running child
uint8_t* shared_counters = nullptr;
size_t counter_count = 0;

// The path with "." and ".." resolved, without looking at the disk.
std::string lexical_normal(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

void child_finish(int status) {
  std::fflush(nullptr);
  if (shared_counters && counter_count) std::memcpy(shared_counters, __start___sancov_cntrs, counter_count);
  if (__lsan_do_recoverable_leak_check() != 0) _exit(kChildDied);
  _exit(status);
}

void child_died() { _exit(kChildDied); }

}  // namespace

std::string wrapped_dos_host_path(const std::string& dos_path) {
  std::string host = real_dos_host_path(dos_path);
  if (confine_root.empty()) return host;
  std::string absolute = !host.empty() && host[0] == '/' ? host : confine_root + "/" + host;
  std::string normal = lexical_normal(absolute);
  if (normal == confine_root || normal.compare(0, confine_root.size() + 1, confine_root + "/") == 0)
    return host;
  return confine_root + "/.outside-the-board";
}

extern "C" void __wrap_exit(int status) {
  if (in_child) child_finish(status);
  __real_exit(status);
}

namespace fuzz {

void run_program_in_child(const std::string& board_dir, const std::function<int()>& program,
                          std::initializer_list<int> statuses) {
  if (__start___sancov_cntrs && __stop___sancov_cntrs > __start___sancov_cntrs && !shared_counters) {
    counter_count = size_t(__stop___sancov_cntrs - __start___sancov_cntrs);
    void* map = ::mmap(nullptr, counter_count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    shared_counters = map == MAP_FAILED ? nullptr : static_cast<uint8_t*>(map);
  }
  const std::string log = scratch_dir() + "/child.log";
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    in_child = true;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    __sanitizer_set_death_callback(child_died);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kChildSeconds);
    confine_root = board_dir;
    if (::chdir(board_dir.c_str()) != 0) _exit(kChildDied);
    for (char d = 'A'; d <= 'Z'; ++d) ::setenv((std::string("WREN_DRIVE_") + d).c_str(), board_dir.c_str(), 1);
    // WREN_FUZZ_SHOW=1 lets the program's output through, to check a seed.
    if (std::getenv("WREN_FUZZ_SHOW")) child_finish(program());
    int null = ::open("/dev/null", O_WRONLY);
    int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err < 0) _exit(kChildDied);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    child_finish(program());
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  if (shared_counters) {
    std::memcpy(__start___sancov_cntrs, shared_counters, counter_count);
    std::memset(shared_counters, 0, counter_count);
  }
  bool expected = false;
  if (WIFEXITED(wstatus))
    for (int s : statuses) expected = expected || WEXITSTATUS(wstatus) == s;
  if (expected) return;
  std::string text;
  {
    FILE* f = std::fopen(log.c_str(), "rb");
    char buf[4096];
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    if (f) std::fclose(f);
  }
  std::fprintf(stderr, "---- program run (child) ----\n%s\n-----------------------------\n", text.c_str());
  if (WIFSIGNALED(wstatus))
    std::fprintf(stderr, "program run ended by signal %d%s\n", WTERMSIG(wstatus),
                 WTERMSIG(wstatus) == SIGALRM ? " (ran too long: a hang)" : "");
  else if (WEXITSTATUS(wstatus) == kChildDied)
    std::fprintf(stderr, "program run: sanitizer report or leak (above)\n");
  else
    std::fprintf(stderr, "program run: unexpected exit status %d\n", WEXITSTATUS(wstatus));
  std::abort();
}

}  // namespace fuzz
