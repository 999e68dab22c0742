// A whole TALLOW run: the board's configuration, read from its parameter
// file, area files, area name indexes and menu files, written as control
// text on `out`. Banner, progress, errors and help go to standard error.
#pragma once

#include <cstdio>

// Runs TALLOW on the command line argc/argv. `help_from_bin` is where an
// installed TALLOW keeps its help file, relative to the directory of the
// binary. Returns the exit status: 0 when the control text was written
// completely, 1 on any failure (reported on standard error). Leaves no
// state behind, so runs may follow one another in one process.
int tallow_run(int argc, char** argv, FILE* out, const char* help_from_bin);
