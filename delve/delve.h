// DELVE: regenerates FILES.BBS in the file areas from the board's file
// database. Program-wide state and the steps of the run.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDelveVersion = 3;
// Exit status of a failure: an abnormal end, an area that failed while the
// run went on, or a console that could not be written.
constexpr int kDelveAbnormalEnd = 3;

// Full mode (/F): every area, extra texts go into FILES.BBS.
extern bool full_mode;
// The board's system directory (system_path of the parameter file, made
// explicit by dos_board_path).
extern std::string system_dir;
// Some area failed and was left as it was, while the run went on.
extern bool area_failed;

// Finds the parameter file through WREN and reads system_path from it.
// `shown` is the path as stored, `dir` the same on its mapped drive. 1, or
// -1 after a message when there is none.
int find_system_path(std::string* shown, std::string* dir);

// The download directory of file area `area` through NUMBER.FDX (the key is
// the first five characters of "%05d") and SYSFILE.DAT: `shown` as stored,
// `dir` the same on its mapped drive. 1 with the directory; -1 when the
// area has none (any cause is already reported; a stored path that is
// refused fails the area).
int area_directory(long area, std::string* shown, std::string* dir);
// Closes what area_directory keeps open (NUMBER.FDX, SYSFILE.DAT) at the
// end of the run.
void end_area_lookups();

// Regenerates the area's FILES.BBS in `dir`, keeping the old list as
// FILES.BAK. 1 when done, when the area has no entries, or when the area
// failed and was left as it was (reported, area_failed set); -1 on an
// abnormal end (already reported: the run must stop with
// kDelveAbnormalEnd). A number outside 0 to 65535 has no filesbbs.adx
// record.
int write_file_list(long area, const std::string& dir);
// The lists write_file_list leaves waiting are committed together (a few at
// a time): this commits the last of them, at the end of the run. 1, or -1
// on an abnormal end (already reported).
int finish_file_lists();

// Console output (standard output, host line ends).
void say(const std::string& text);
// A failed area: the message on standard output, the system's text for
// `error` (an errno value) on the error stream; sets area_failed.
void fail_area(const std::string& message, int error);
// The same for an abnormal end; returns -1.
int abnormal_end(const std::string& message, int error);
// A name DELVE refuses to use: "delve: NAME: WHY" on the error stream; sets
// area_failed.
void refuse(const std::string& name, const std::string& why);
// A name quoted as the messages show it: `name'
std::string quoted(const std::string& name);
