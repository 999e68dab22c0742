// The rest of the host: clock, local time, standard output's device kind and
// the running program's own path.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Seconds since 1970. SOURCE_DATE_EPOCH, when set to a number, stands in for
// the clock so that runs can be reproduced.
int64_t clock_seconds();

// Local broken-down time (the C library's zone rules, TZ).
std::tm local_time(int64_t seconds);

// The name of the local zone: the daylight-saving name when the zone has
// daylight-saving rules, else the standard name.
std::string local_zone_name();

// The classic 24-character form "Wed Jun 30 21:49:08 1993", no line end.
std::string classic_time_text(const std::tm& tm);

// True when standard output is a character device (a terminal, or NUL).
bool stdout_is_char_device();

// The running program's real path; argv0 when the host does not tell.
std::string program_path(const char* argv0);
