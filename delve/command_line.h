// DELVE's command line: usage text, switches, area numbers.
#pragma once

#include <string>

#include "common/info_request.h"

// --help or --version anywhere on the command line: the run then only
// writes the usage text or the version.
void write_version();

// True when the first argument asks for the usage text.
bool wants_usage(int argc, char** argv);
void write_usage();
// The usage text with the line for --help and --version.
void write_help();

// Looks at every argument for switches: true when /F or -F asks for full
// mode; any other switch is reported and ignored.
bool scan_switches(int argc, char** argv);

// An argument as a decimal area number: optional sign, leading digits, 0
// when there are none; saturated to the range of int.
long area_number(const std::string& arg);
