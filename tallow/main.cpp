// TALLOW: writes the board's configuration as control text on standard
// output (see tallow/run.h).
#include <cstdio>

#include "platform/config.h"
#include "platform/console.h"
#include "tallow/run.h"

// Where an installed TALLOW keeps its help file, relative to the directory
// of the binary (the build sets it from the install layout).
#ifndef WREN_HELP_FROM_BIN
#define WREN_HELP_FROM_BIN "../share/wrenutil/"
#endif

int main(int argc, char** argv) {
  // A closed standard output fails the writes instead of ending the run.
  console_keep_going();
  if (config_for_run(argc, argv, "tallow") != 1) return 4;
  int status = tallow_run(argc, argv, stdout, WREN_HELP_FROM_BIN);
  if (console_lost() && status == 0) status = 1;
  return status;
}
