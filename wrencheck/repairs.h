// What mends each kind of fault: the suite's program that rewrites the
// file, or, for a file no program of the suite writes, what does.
#pragma once

#include <string>

#include "platform/dos_path.h"

// A word as a POSIX shell reads it back whole: in single quotes, a quote
// inside as '\''. Every path in a repair is one, so that the command can be
// pasted into the shell wrencheck ran from (with the same drive mappings).
inline std::string shell_word(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// The area files, their name indexes and the menus are the board's compiled
// configuration: TALLOW writes it out as control text (`prm` the parameter
// file's name as given), and the board's own configuration compiler makes
// these files from that text.
inline std::string repair_recompile(const std::string& prm) {
  const size_t cut = prm.find_last_of(":\\/");
  const std::string base = cut == std::string::npos ? prm : prm.substr(cut + 1);
  return "tallow " + shell_word(prm) + " > " + shell_word(base + ".CTL") +
         ", then compile it with the board's configuration compiler";
}
// The suite's programs as commands, with the board's own paths: `system` the
// system directory on its drive ("C:\\SYS\\"). NAMEDEX and USERFIX work in
// the current directory: theirs is entered in a subshell (on the host).
inline std::string repair_namedex(const std::string& system) {
  return "(cd " + shell_word(dos_spelled_path(system)) + " && namedex USER.DAT)";
}
inline std::string repair_userfix(const std::string& system) {
  return "(cd " + shell_word(dos_spelled_path(system)) + " && userfix)";
}
inline std::string repair_markseed(const std::string& system) {
  return "markseed " + shell_word(system + "USER.DAT") + " " + shell_word(system + "SysMsg.Dat");
}
inline std::string repair_delve(const std::string& prm) { return "WREN=" + shell_word(prm) + " delve"; }
// A file cut or damaged that no program of the suite writes.
constexpr const char* kRepairBackup = "restore the file from a backup";
constexpr const char* kRepairDuplicate = "give each of these users a name of their own";
