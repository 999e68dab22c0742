// DOS paths on a POSIX host.
//
// Stored paths come from DOS: "C:\WREN\SYS\SysFile.Dat". They are turned into
// host paths here, and every open, create, rename, delete, existence test and
// directory search of the suite goes through this module:
//   - '\' and '/' both separate components;
//   - each component matches a directory entry without regard to letter case
//     (an exact match wins; among several case variants the first in byte
//     order is taken); a component with no match keeps its spelling, so a file
//     that is created gets the name exactly as the program spells it;
//   - a drive prefix "X:" maps to the directory named by WREN_DRIVE_X; without
//     that variable "X:\..." is taken from the host root, "X:name" from the
//     current directory.
#pragma once

#include <cstdint>
#include <string>

// The host path for a DOS path. A trailing separator is kept, so directory
// prefixes stay prefixes.
std::string dos_host_path(const std::string& dos_path);

// One entry of a directory search: a regular, visible file.
struct DosDirEntry {
  std::string name;   // as stored on disk
  uint64_t size = 0;  // bytes
};

// Looks a file up the way the DOS directory search does: true when the path
// names a regular file (not a directory, not a hidden dot-file).
bool dos_find_file(const std::string& dos_path, DosDirEntry* entry);

// True when the path names an existing file or directory.
bool dos_exists(const std::string& dos_path);

// The directory part of a path, up to and including its last separator
// ('\' or '/'); empty when there is none.
std::string dos_dir_part(const std::string& path);
