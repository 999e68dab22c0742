// Runs a built program the way a sysop would, and captures what it says.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;   // exit status, or 128 + signal number
  std::string out;   // standard output, exact bytes
  std::string err;   // standard error, exact bytes
};

struct RunOptions {
  std::string cwd;                          // "" = the test's own
  std::map<std::string, std::string> env;   // set (over the inherited environment)
  std::vector<std::string> unset;           // removed from the environment
  std::string stdin_bytes;                  // fed to standard input
  bool stdout_to_dev_null = false;          // standard output on a character device
};

RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                      const RunOptions& options = {});
