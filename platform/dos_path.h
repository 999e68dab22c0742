// DOS paths on a POSIX host.
//
// Stored paths come from DOS: "C:\WREN\SYS\SysFile.Dat". They are turned into
// host paths here, and every open, create, rename, delete, existence test and
// directory search of the suite goes through this module:
//   - '\' and '/' both separate components;
//   - "." names the directory it is in; ".." its parent, but never above the
//     root of the drive the path is relative to, as on DOS ("C:\..\x" is
//     "C:\x"), so a path of a mapped drive stays inside its directory
//     (a symlink found on the way is followed, as the sysop made it);
//   - a path without a drive and without a leading separator is relative to
//     the current directory, as on DOS: its leading ".." climb out of it;
//   - each component matches a directory entry without regard to letter case
//     (an exact match wins; among several case variants the first in byte
//     order is taken); a component with no match keeps its spelling, so a file
//     that is created gets the name exactly as the program spells it;
//   - a drive prefix "X:" maps to the directory named by WREN_DRIVE_X; without
//     that variable "X:\..." is taken from the host root, "X:name" from the
//     current directory.
//
// Lookups try the exact spelling first (one stat) and read a directory only
// when that fails. What a directory holds is remembered for the rest of the
// run, within a fixed memory budget: what this process creates, renames or
// removes is written into it, and a directory changed by anyone else (its
// modification time moved) is read anew.
#pragma once

#include <cstdint>
#include <string>

// A path read from a board file (a parameter record, an area record) always
// lies on a mapped drive, so that nothing stored in the board reaches
// outside the directories the sysop mapped:
//   - "X:..." needs WREN_DRIVE_X; a drive without it is refused;
//   - a path without a drive ("\x", "x", "..\x") is on the drive of the
//     current directory, which must lie inside a mapped drive's directory
//     (the deepest such drive when several hold it); otherwise it is refused;
//   - ".." never climbs above the root of the drive (as for every path).
// Paths given on the command line keep the plain rules above. True with
// *out the same path made explicit ("X:\..."), or false with *why saying
// why it is refused and which variable would map it.
bool dos_board_path(const std::string& stored, std::string* out, std::string* why);

// The host directory (a real path, no symlink in it) that the files named
// by a DOS path must stay inside: the mapped directory of its drive; for a
// path with no drive, that of the mapped drive holding the path's
// directory, else that directory itself. "" when there is none to keep to
// (an unmapped drive, taken from the host root; a directory that does not
// exist).
std::string dos_drive_root(const std::string& dos_path);

// True when the host path, with every symlink in it followed (as far as it
// exists), lies inside `root` (a dos_drive_root); always true for "".
bool dos_host_inside(const std::string& host_path, const std::string& root);
// The same for a path known to be real already (absolute, no symlink, no
// "." or ".."), such as the kernel gives for an open file: no look at the
// file system.
bool dos_real_path_inside(const std::string& real, const std::string& root);

// The host path for a DOS path. A trailing separator is kept, so directory
// prefixes stay prefixes; a path ending in "." or ".." names a directory and
// gets one.
std::string dos_host_path(const std::string& dos_path);

// The host path for a DOS path as it is spelled: drive, separators, "." and
// ".." applied, no letter case matched. What an open of it finds is what
// dos_host_path would name (an exact spelling wins); when that open fails,
// only dos_host_path tells.
std::string dos_spelled_path(const std::string& dos_path);

// The name under which to create `name` in host directory `dir` (as for
// dir_cache_match): the stored spelling of an entry equal to it without
// regard to letter case, else `name` itself. The spelling given is not tested
// first, as dos_host_path does: a create with O_EXCL meets it anyway.
std::string dos_name_to_create(const std::string& dir, const std::string& name);

// Keeps what is remembered of the directory holding `host_path` (a path as
// dos_host_path returns it) in step with a change this process has just
// made there: an entry made (created, renamed to) or gone (removed, renamed
// away). The file services call these after every such change that
// succeeded; code that changes a directory by other means calls them too.
void dos_entry_made(const std::string& host_path);
void dos_entry_gone(const std::string& host_path);
// Both at once for a rename: one look at the directory when it is the same.
void dos_entry_renamed(const std::string& host_from, const std::string& host_to);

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
