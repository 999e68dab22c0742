// Scan lists of echomail areas: from SysMsg.Dat records, and for old-layout
// boards from the echo control file (Echo.Ctl, or Areas.BBS without the
// leading area number).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/area_records.h"
#include "tallow/context.h"

// The SCAN lines of a record's scan list: each line begins on a fresh line
// ("\n\tSCAN\t") and carries up to four "%4d/%-4d" net/node pairs.
void put_scan_list(const TallowContext& ctx, const std::vector<ScanEntry>& scan);

// An echo control file held open for the whole old-layout section.
struct EchoControl {
  FILE* file = nullptr;
  bool areas_bbs = false;  // Areas.BBS form: no leading area number
  const char* name = "";   // "ECHO.CTL" or "AREAS.BBS", for messages
  std::string host;        // its host path, for messages
};

// Opens "%sEcho.Ctl" in the NetInfo directory, else "%sAreas.BBS" in the
// system directory, each under a shared lock. 1, or -1 when neither opens.
// A missing Echo.Ctl is the board's choice of the other form; any other
// failure, and both missing, are reported (report_failure).
int open_echo_control(const TallowContext& ctx, const std::string& netinfo_path, const std::string& system_path,
                      EchoControl* echo);
void close_echo_control(EchoControl* echo);

// The PASSTHROUGH and SCAN lines that the echo control file gives area
// `number` with tag `echo_tag`: the file is read from its start; a serving
// line whose scan text holds "&" is cut at its last "&" and the scan text
// goes on in the next serving line. Every SCAN line is ended before
// anything else is written, and each serving line starts its own. 1, or -1
// when the file could not be rewound or read (the lines written so far may
// miss their end).
int put_echo_scan(const TallowContext& ctx, EchoControl* echo, int number, const std::string& echo_tag);

// Longest line kept from the echo control file; a longer line is still one
// line, its excess dropped.
constexpr size_t kEchoLineMax = 65535;
