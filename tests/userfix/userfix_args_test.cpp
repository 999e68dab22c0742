// USERFIX takes no arguments: any argument but --help and --version (see
// tests/overlap/info_request_test.cpp), a mistyped request for help
// included, shows the usage (what a run does, that it cannot be undone, to
// back up USER.DAT first) and exits 1 with every file as it was.
#include <dirent.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/user_builder.h"

namespace {

const std::string kUsage =
    "\n\nUSERFIX.EXE converts every record of USER.DAT in the current directory\n"
    "from the previous record form to the current one: it fills in first-use\n"
    "stamps and user identifiers and scrambles the passwords. This cannot be\n"
    "undone: back up USER.DAT before you run it.\n\n"
    "Usage (no arguments), in the directory that holds USER.DAT:\n\tUSERFIX\n";

// Every file of a directory with its bytes.
std::map<std::string, std::string> directory_files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  DIR* d = opendir(dir.path().c_str());
  if (!d) return files;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") files[name] = read_file(dir / name);
  }
  closedir(d);
  return files;
}

TEST(UserfixArguments, AnyArgumentShowsTheUsageAndTouchesNothing) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"-h"}, {"/?"}, {"?"}, {"-help"}, {"--HELP"}, {"USER.DAT"}, {""}, {"-x", "USER.DAT"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(args[0] + " (" + std::to_string(args.size()) + " arguments)");
    TempDir d;
    write_file(d / "USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill", "Bob Stone"}));
    write_file(d / "USER.OLD", "left by an earlier run");
    const auto before = directory_files(d);
    RunResult r = run_program(PROGRAM_USERFIX, args,
                              RunOptions{d.path(), {{"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(directory_files(d), before);
  }
}

// The check comes before every other: a bad WREN_SCRAMBLE_MODULUS or a
// missing USER.DAT does not change what an argument gets, and --help is
// answered with exit 0 all the same.
TEST(UserfixArguments, UsageComesBeforeTheSettingAndTheFileChecks) {
  for (const char* arg : {"--help", "-h"}) {
    SCOPED_TRACE(arg);
    TempDir d;
    RunResult r =
        run_program(PROGRAM_USERFIX, {arg}, RunOptions{d.path(), {{"WREN_SCRAMBLE_MODULUS", "0"}}, {}, "", false});
    EXPECT_EQ(r.status, arg[1] == '-' ? 0 : 1);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_TRUE(directory_files(d).empty());
  }
}

}  // namespace
