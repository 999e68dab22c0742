// A run whose standard output is a pipe nobody reads any more (the reader
// of `prog | head -1` gone): the files are written all the same, byte for
// byte, and the run ends with its failure status instead of dying of
// SIGPIPE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/faults/board_copy.h"

namespace {

// Runs `program` with standard output such a pipe and SIGPIPE at its
// default action; standard error goes to `err_path`. The exit status, or
// 128 + the signal that ended it.
int run_with_closed_stdout(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd, const std::map<std::string, std::string>& env,
                           const std::string& err_path) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  ::close(out[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);  // the test runner ignores it, and exec keeps that
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) return -1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

void lay_out(const std::string& root) {
  copy_sample_board(root);
  for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(root + "/" + dir);
}

std::map<std::string, std::string> env_for(const std::string& root) {
  return {{"WREN_DRIVE_C", root}, {"SOURCE_DATE_EPOCH", "1700000000"}};
}

TEST(ClosedConsole, TheFilesAreWrittenAndTheRunFails) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* cwd;
    int status;          // the program's failure status
    const char* said;    // on standard error
  } cases[] = {
      {PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"}, "", 2,
       "markseed: standard output: Broken pipe\n"},
      {PROGRAM_USERFIX, {}, "SYS", 1, "userfix: standard output: Broken pipe\n"},
      {PROGRAM_TALLOW, {"BBS"}, "", 1, "Can't write control text: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const BoardRun clean = run_on_board(lay_out, c.program, c.args, env_for, c.cwd);
    ASSERT_EQ(clean.r.status, 0) << clean.r.err;
    TempDir d, logs;
    lay_out(d.path());
    const std::string err = logs / "stderr";
    EXPECT_EQ(run_with_closed_stdout(c.program, c.args, d / c.cwd, env_for(d.path()), err), c.status);
    expect_same_files(board_files(d.path()), clean.after);
    EXPECT_TRUE(ends_with(read_file(err), c.said)) << read_file(err);
  }
}

}  // namespace
