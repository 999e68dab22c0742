// What cbtcheck prints: the statistics of a sound index, or its first fault,
// and how the index stands against its data file.
#pragma once

#include <string>

#include "CBT/cbcheck.h"
#include "formats/index_data.h"

// "<name>: sound" and one line per statistic, on standard output.
void report_sound(const std::string& name, const TreeStats& stats, bool upper_fold);
// "<name>: <fault>" on standard output.
void report_fault(const std::string& name, const std::string& fault);
// "<name>: not checked: <why>" on standard output: the file is no index
// (or is the user file); said on standard error too (report_error).
void report_unreadable(const std::string& name, const std::string& why);

// "<index>: in step with <data> (...)" or "<index>: out of step with <data>
// (N faults)" and the first faults, then the further names of areas, then
// `repair` (what to run) when out of step and it is not empty.
void report_data(const std::string& index, const std::string& data, long entries, const DataReport& report,
                 const char* record_word, const std::string& repair);

// "cbtcheck: <host path>: <why>" on standard error, for the DOS path `path`
// of a file that could not be checked: every failure (status 2) says so.
void report_error(const std::string& path, const std::string& why);
