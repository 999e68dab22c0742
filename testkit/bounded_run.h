// Runs under bounds: a program (or a piece of the suite in a child process)
// that must end within a memory cap and a time limit, so that a fault that
// would exhaust memory or block for ever fails its test instead of the run.
//
// The memory cap is an address-space limit (RLIMIT_AS). AddressSanitizer
// reserves far more address space than any cap, so its build runs the same
// cases without one. A test target that uses run_bounded finds the tools:
//   find_program(WREN_TIMEOUT timeout)   find_program(WREN_PRLIMIT prlimit)
// and passes them as TIMEOUT_COMMAND and PRLIMIT_COMMAND.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "testkit/run.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WREN_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WREN_TEST_ASAN 1
#endif

#ifdef WREN_TEST_ASAN
constexpr bool kMemoryCapWorks = false;
#else
constexpr bool kMemoryCapWorks = true;
#endif

// The cap of these tests: far below what the faults they show take.
constexpr size_t kTestMemoryCap = size_t(256) << 20;
// Seconds before a run counts as hung (exit status 124, from timeout).
constexpr int kTestHangSeconds = 60;

// Runs fn in a child process under the memory cap; its result (0 to 255) as
// the child's exit status (126 when it throws), or 128 + the signal that
// ended it.
inline int run_capped(const std::function<int()>& fn, size_t cap = kTestMemoryCap) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (kMemoryCapWorks) {
      struct rlimit limit {cap, cap};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    int result = 126;  // what an exception out of fn leaves
    try {
      result = fn();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#if defined(TIMEOUT_COMMAND) && defined(PRLIMIT_COMMAND)
// run_program under the memory cap and the time limit.
inline RunResult run_bounded(const std::string& path, const std::vector<std::string>& args,
                             const RunOptions& options = {}, size_t cap = kTestMemoryCap) {
  std::vector<std::string> line = {"--kill-after=5", std::to_string(kTestHangSeconds)};
  if (kMemoryCapWorks) line.insert(line.end(), {PRLIMIT_COMMAND, "--as=" + std::to_string(cap), "--"});
  line.push_back(path);
  line.insert(line.end(), args.begin(), args.end());
  return run_program(TIMEOUT_COMMAND, line, options);
}
#endif

// A run whose standard output is lost: closed (`prog >&-`) or a pipe whose
// reader is gone before the program starts (`prog | true`). SIGPIPE is back
// at its default in the program, as a shell leaves it. The exit status (128
// + the signal that ended it) and standard error.
inline RunResult run_without_stdout(const std::string& path, const std::vector<std::string>& args,
                                    const std::string& cwd, bool closed) {
  RunResult result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  close(out[0]);  // no reader, from the start
  std::vector<std::string> argv_store{path};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_store) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (closed)
      close(1);
    else
      dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) result.err.append(buf, size_t(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}
