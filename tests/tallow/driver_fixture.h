// Runs the built TALLOW on a parameter file made with PrmBuilder, in a
// scratch directory, with a fixed clock and zone so the dated block is stable.
#pragma once

#include <string>
#include <vector>

#include "formats/prm.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"

struct TallowRun {
  TempDir dir;

  RunResult run_bytes(const std::string& prm_bytes, const std::vector<std::string>& args = {"bbs"},
                      bool to_console = false) {
    write_file(dir / "BBS.PRM", prm_bytes);
    return run_args(args, to_console);
  }
  RunResult run(const PrmBuilder& b, const std::vector<std::string>& args = {"bbs"}) {
    return run_bytes(b.bytes(), args);
  }
  RunResult run_args(const std::vector<std::string>& args, bool to_console = false) {
    RunOptions o;
    o.cwd = dir.path();
    o.env = {{"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
    o.stdout_to_dev_null = to_console;
    return run_program(PROGRAM_TALLOW, args, o);
  }
};

constexpr const char* kBanner = "Wrenboard. TALLOW, Version 2.37.\r\n\n";
constexpr const char* kHeader =
    "% Wrenboard. CTLfile v18 from PRMfile v18 prepared by Tallow, version 2.37\n%\n";
constexpr const char* kStamp =
    "%\n%\t\tThu Jan  1 00:00:00 1970 UTC\n%\n%\t\tClara Pacta Boni Amici\n%\n%\n";

// The lines of `out` from the first line starting with `first` up to and
// including the first later line starting with `last`; "" when not found.
inline std::string lines_between(const std::string& out, const std::string& first, const std::string& last) {
  auto line_from = [&](const std::string& start, size_t pos) -> size_t {
    if (out.compare(pos, start.size(), start) == 0 && (pos == 0 || out[pos - 1] == '\n')) return pos;
    size_t at = out.find("\n" + start, pos);
    return at == std::string::npos ? at : at + 1;
  };
  size_t b = line_from(first, 0);
  if (b == std::string::npos) return "";
  size_t e = line_from(last, b);
  if (e == std::string::npos) return "";
  e = out.find('\n', e);
  return out.substr(b, e == std::string::npos ? std::string::npos : e + 1 - b);
}
