// DELVE: regenerates FILES.BBS in the file areas from the board's file
// database. Program-wide state and the steps of the run.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDelveVersion = 3;
constexpr int kDelveAbnormalEnd = 3;  // exit status of an abnormal end

// Full mode (/F): every area, extra texts go into FILES.BBS.
extern bool full_mode;
// The board's system directory (system_path of the parameter file).
extern std::string system_dir;

// Finds the parameter file through WREN and reads system_path from it.
// 1 with the directory; -1 after a console message when there is none.
int find_system_path(std::string* dir);

// The download directory of file area `area` through NUMBER.FDX (the key is
// the first five characters of "%05d") and SYSFILE.DAT. 1 with the
// directory; -1 when the area has none (any cause is already reported).
int area_directory(long area, std::string* dir);
// Closes what area_directory keeps open (NUMBER.FDX, SYSFILE.DAT) at the
// end of the run.
void end_area_lookups();

// Regenerates the area's FILES.BBS in `dir`, keeping the old list as
// FILES.BAK. 1 when done or when the area has no entries; -1 on an abnormal
// end (already reported: the run must stop with kDelveAbnormalEnd). A
// number outside 0 to 65535 has no filesbbs.adx record.
int write_file_list(long area, const std::string& dir);
// The lists write_file_list leaves waiting are committed together (a few at
// a time): this commits the last of them, at the end of the run. 1, or -1
// on an abnormal end (already reported).
int finish_file_lists();

// Console output (standard output, host line ends).
void say(const std::string& text);
// An abnormal end: the message on standard output, the system's text for
// `error` (an errno value) on the error stream. Returns -1.
int abnormal_end(const std::string& message, int error);
// A name quoted as the messages show it: `name'
std::string quoted(const std::string& name);
