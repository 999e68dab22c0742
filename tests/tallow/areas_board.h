// A board on drive C: for the area section tests: BBS.PRM in the root, the
// system directory C:\SYS\, and TALLOW run on it with -NOM.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "formats/prm.h"
#include "tests/support/area_builder.h"
#include "tests/support/files.h"
#include "tests/support/prm_builder.h"
#include "tests/support/run.h"

struct AreaBoard {
  TempDir root;
  PrmBuilder prm;
  // A version-18 board has its area name indexes: each that the test did
  // not lay out (in any letter case) is made empty at the run.
  bool indexes = true;

  explicit AreaBoard(uint8_t version = 18) : prm(version), version_(version) {
    str(kPrmSystemPath, "C:\\SYS\\");
  }

  // Sets a leading string field (init_string .. date_format) by its
  // version-18 offset, wherever the file's layout keeps it.
  void str(size_t off, const std::string& text) {
    prm.str(version_ == 17 ? off - kPrmInitString + kPrm17InitString : off, text);
  }

  // A file in the system directory (host path).
  std::string sys(const std::string& name) const { return root / ("SYS/" + name); }
  void put(const std::string& name, const std::string& bytes) const { write_file(sys(name), bytes); }
  // A file anywhere on drive C: (host path below the root).
  void put_at(const std::string& host_name, const std::string& bytes) const {
    write_file(root / host_name, bytes);
  }

  RunResult run(std::vector<std::string> switches = {}) const {
    write_file(root / "BBS.PRM", prm.bytes());
    for (const char* index : {"NAME.FDX", "NAME.MDX"})
      if (version_ == 18 && indexes && !has_file_named(index)) put(index, area_index_bytes({}));
    switches.push_back("-NOM");
    switches.push_back("BBS");
    RunOptions options;
    options.cwd = root.path();
    options.env["WREN_DRIVE_C"] = root.path();
    return run_program(PROGRAM_TALLOW, switches, options);
  }

 private:
  // Whether the system directory holds `name` in any letter case.
  bool has_file_named(const std::string& name) const {
    for (const auto& [path, bytes] : read_tree(root / "SYS"))
      if (path.size() == name.size() &&
          std::equal(path.begin(), path.end(), name.begin(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
        return true;
    return false;
  }
  uint8_t version_;
};

// What TALLOW wrote after the SESSION section, without the closing three
// line ends (checked to be there).
inline std::string area_output(const RunResult& r) {
  const std::string mark = "\nEND SESSION SECTION\n";
  size_t at = r.out.find(mark);
  if (at == std::string::npos) return "<no SESSION section end>";
  std::string rest = r.out.substr(at + mark.size());
  if (rest.size() < 3 || rest.compare(rest.size() - 3, 3, "\n\n\n") != 0) return "<no trailer>" + rest;
  return rest.substr(0, rest.size() - 3);
}

// What TALLOW wrote on standard error after the fixed sections' progress.
inline std::string area_messages(const RunResult& r) {
  const std::string mark = "\nUser Limits Section...\n";
  size_t at = r.err.find(mark);
  return at == std::string::npos ? "<no progress>" + r.err : r.err.substr(at + mark.size());
}

// The line that names a file of the system directory that is not there.
inline std::string missing_line(const AreaBoard& board, const std::string& name) {
  return "tallow: " + board.sys(name) + ": No such file or directory\n";
}

// The progress lines of the two area sections, with `between` after the
// file areas' line (a console message of the file areas section).
inline std::string area_progress(const std::string& between = "", const std::string& after = "") {
  return "\nFile Area definitions...\n" + between + "\nMessage Area definitions...\n" + after;
}
