// What cbtcheck prints: the statistics of a sound index, or its first fault.
#pragma once

#include <string>

#include "CBT/cbcheck.h"

// "<name>: sound" and one line per statistic, on standard output.
void report_sound(const std::string& name, const TreeStats& stats, bool upper_fold);
// "<name>: <fault>" on standard output.
void report_fault(const std::string& name, const std::string& fault);
// "<name>: not an index file: <why>" (or "cannot read") on standard output.
void report_unreadable(const std::string& name, const std::string& why);
