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
constexpr const char* kRepairNamedex = "namedex USER.DAT (in the system directory)";
constexpr const char* kRepairDelve = "delve (with WREN naming the parameter file)";
constexpr const char* kRepairMarkseed = "markseed USER.DAT SysMsg.Dat (paths of the system directory)";
constexpr const char* kRepairUserfix = "userfix (in the system directory)";
// A file cut or damaged that no program of the suite writes.
constexpr const char* kRepairBackup = "restore the file from a backup";
constexpr const char* kRepairDuplicate = "give each of these users a name of their own";
