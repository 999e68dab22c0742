// What mends each kind of fault: the suite's program that rewrites the
// file, or, for a file no program of the suite writes, what does.
#pragma once

#include <string>

// The area files, their name indexes and the menus are the board's compiled
// configuration: TALLOW writes it out as control text (`prm` the parameter
// file's name as given), and the board's own configuration compiler makes
// these files from that text.
inline std::string repair_recompile(const std::string& prm) {
  const size_t cut = prm.find_last_of(":\\/");
  const std::string base = cut == std::string::npos ? prm : prm.substr(cut + 1);
  return "tallow " + prm + " > " + base + ".CTL, then compile it with the board's configuration compiler";
}
// The suite's programs, with the board's own paths: `system` the system
// directory on its drive ("C:\\SYS\\").
inline std::string repair_namedex(const std::string& system) { return "namedex USER.DAT in " + system; }
inline std::string repair_userfix(const std::string& system) { return "userfix in " + system; }
inline std::string repair_markseed(const std::string& system) {
  return "markseed " + system + "USER.DAT " + system + "SysMsg.Dat";
}
inline std::string repair_delve(const std::string& prm) { return "delve, with WREN=" + prm; }
// A file cut or damaged that no program of the suite writes.
constexpr const char* kRepairBackup = "restore the file from a backup";
constexpr const char* kRepairDuplicate = "give each of these users a name of their own";
