// TALLOW's command line and its help text.
#pragma once

#include <cstdio>
#include <string>

#include "common/info_request.h"
#include "tallow/context.h"

// Scans the switches into *opt and the file argument into *file (*have_file
// set). 1 when every argument was understood; -1 after the complaint and the
// help text (show_help) are written on standard error.
int scan_arguments(int argc, char** argv, const char* help_from_bin, TallowOptions* opt, std::string* file,
                   bool* have_file);

// The help text: BRAMBLE.HLP beside the running program (argv0), else in
// `help_from_bin` relative to the program's directory, copied to `to`
// (standard error, but standard output for --help). 1, or -1 after the
// complaint on standard error that neither is there.
int show_help(const char* argv0, const char* help_from_bin, FILE* to);

// What the command line asks for before any run: an argument that is
// exactly "--help" or "--version" (the first of them), else a run.
