// wrencheck: one read-only check of a whole board, from its parameter file.
//
//   wrencheck [--json] NAME      NAME.PRM, as TALLOW takes it
//
// Prints a line a check and a summary; writes nothing. Exit statuses:
// man/wrencheck.1, EXIT STATUS (0 clean, 1 faults, 2 not checked).
#include <getopt.h>

#include <cstdio>
#include <string>

#include "common/version.h"
#include "platform/config.h"
#include "platform/console.h"
#include "wrencheck/check.h"
#include "wrencheck/report.h"

namespace {

constexpr int kExitNotChecked = 2;

void usage() {
  std::fputs(
      "usage: wrencheck [--json] NAME\n"
      "  checks the board whose parameter file is NAME.PRM, changing nothing\n"
      "  -j, --json     JSON Lines: one object a check, then the summary\n"
      "  -h, --help     this text\n"
      "      --version  the version\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  if (const int answered = console_answer(info_request(argc, argv), "wrencheck", usage, kExitNotChecked);
      answered >= 0)
    return answered;
  static const option kLong[] = {
      {"json", no_argument, nullptr, 'j'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  bool json = false;
  int c;
  while ((c = getopt_long(argc, argv, "jh", kLong, nullptr)) != -1) {
    if (c == 'j') {
      json = true;
    } else if (c == 'h') {
      usage();
      return console_lost_said("wrencheck") ? kExitNotChecked : 0;
    } else {
      std::fputs("usage: wrencheck [--json] NAME\n", stderr);
      return kExitNotChecked;
    }
  }
  if (optind + 1 != argc) {
    std::fputs("usage: wrencheck [--json] NAME\n", stderr);
    return kExitNotChecked;
  }
  if (config_for_run(argc, argv, "wrencheck") != 1) return kExitNotChecked;
  console_buffer_output();
  const Report report = run_checks(argv[optind]);
  print_report(report, json);
  return console_lost_said("wrencheck") ? kExitNotChecked : report.status();
}
