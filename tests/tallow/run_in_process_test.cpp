// tallow_run() in the test's own process: one run after another, failed
// ones among them, each writes exactly what the program writes for the same
// command line. Nothing of a run (switches, record, index, menus) may carry
// over into the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tallow/run.h"
#include "testkit/files.h"
#include "testkit/run.h"

namespace {

const std::string kBoard = std::string(SOURCE_DIR) + "/examples/board";

// The board as drive C: and the current directory, a fixed clock and zone,
// for as long as it lives.
class OnBoard {
 public:
  OnBoard() {
    char* cwd = ::getcwd(nullptr, 0);
    saved_ = cwd ? cwd : ".";
    std::free(cwd);
    EXPECT_EQ(::chdir(kBoard.c_str()), 0);
    ::setenv("WREN_DRIVE_C", kBoard.c_str(), 1);
    ::setenv("SOURCE_DATE_EPOCH", "0", 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~OnBoard() {
    if (::chdir(saved_.c_str()) != 0) std::abort();
    ::unsetenv("WREN_DRIVE_C");
  }

 private:
  std::string saved_;
};

RunResult run_in_process(std::vector<std::string> args) {
  args.insert(args.begin(), "tallow");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  RunResult r;
  FILE* out = std::tmpfile();
  if (!out) return r;
  {
    OnBoard on_board;
    r.status = tallow_run(int(args.size()), argv.data(), out, "../share/wrenutil/");
  }
  std::rewind(out);
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, out)) > 0) r.out.append(buf, got);
  std::fclose(out);
  return r;
}

RunResult run_binary(const std::vector<std::string>& args) {
  RunOptions o;
  o.cwd = kBoard;
  o.env = {{"WREN_DRIVE_C", kBoard}, {"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
  // Progress messages and the dated block follow where this process's own
  // standard output goes, as they would for the program.
  o.stdout_to_dev_null = stdout_is_char_device();
  return run_program(PROGRAM_TALLOW, args, o);
}

TEST(TallowInProcess, EachRunWritesWhatTheProgramWrites) {
  const std::vector<std::vector<std::string>> runs = {
      {"-V", "BBS"},       // full listing, version 18, indexes and menus
      {"BBS"},             // no -V left over
      {"NOSUCH"},          // no parameter file: 1
      {"OLD", "-NOM"},     // version 17, echo control file
      {"-X", "BBS"},       // unknown switch: 1
      {"BBS", "OLD"},      // two files: 1
      {"OLD"},             // no -NOM left over
      {"-V", "BBS"},       // the first run once more
  };
  for (const std::vector<std::string>& args : runs) {
    std::string line;
    for (const std::string& a : args) line += " " + a;
    SCOPED_TRACE("tallow" + line);
    RunResult want = run_binary(args);
    RunResult got = run_in_process(args);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.out, want.out);
  }
}

}  // namespace
