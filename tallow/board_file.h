// Files named by paths stored in the parameter record (the system path,
// LANGDIR, the NetInfo path, the character set file) lie on a mapped drive
// (dos_board_path). A path refused there is a file that cannot be opened,
// and standard error says why: "tallow: PATH: reason".
#pragma once

#include <string>

// The path to open for the stored `path`, or "" once it is refused.
std::string board_file(const std::string& path);
