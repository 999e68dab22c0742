/*
 * Prints the version and usage texts, and turns command-line arguments into a full-mode flag and
 * area numbers. The functions keep no state between calls: scan_switches goes over the whole line
 * and passes by whatever is not a switch, while area_number converts one argument at a time.
 */
#include "delve/command_line.h"

#include <climits>
#include <cstdio>

#include "common/version.h"
#include "delve/delve.h"

void write_version() { std::printf("delve (wrenutil) %s\n", kWrenVersion); }

bool wants_usage(int argc, char** argv) { return argc > 1 && argv[1][0] == '?'; }

void write_usage() {
  std::printf("\n\n DELVE v0.%d\n\n", kDelveVersion);
  say("\tCreates FILES.BBS that match the contents of FILESBBS.DAT\n");
  say("\tin each file area. If a FILES.BBS is already there it will\n");
  say("\tbe renamed to FILES.BAK. With no parameters DELVE works on\n");
  say("\tall areas. Other wise you can list which areas to create\n");
  say("\tFILES.BBS\n\n");
  say("DELVE 1 2 3 4\tCreates FILES.BBS in areas 1, 2, 3 and 4\n");
  say("DELVE 1\t\tCreates FILES.BBS in just area 1\n");
  say("DELVE \t\tCreates FILES.BBS in all areas\n\n");
}

void write_help() {
  write_usage();
  say("DELVE --help\tThis text; DELVE --version: the version\n");
}

bool scan_switches(int argc, char** argv) {
  bool full_mode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || (arg[0] != '/' && arg[0] != '-')) continue;
    // Only the letter after the sign counts, so "/Foo" also turns full mode on, while a lone "-"
    // or "-5" is reported.
    if (arg.size() > 1 && (arg[1] == 'F' || arg[1] == 'f'))
      full_mode = true;
    else
      say("\nDon't recognize " + arg + "\n");
  }
  return full_mode;
}

long area_number(const std::string& arg) {
  size_t i = 0;
  bool negative = false;
  if (i < arg.size() && (arg[i] == '+' || arg[i] == '-')) negative = arg[i++] == '-';
  long long value = 0;
  // Digits stop being added once value passes LLONG_MAX / 100, so it cannot overflow; it is then
  // already far beyond int and the clamp below still applies. "12ab" gives 12.
  for (; i < arg.size() && arg[i] >= '0' && arg[i] <= '9'; ++i)
    if (value <= LLONG_MAX / 100) value = value * 10 + (arg[i] - '0');
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return long(value);
}
