// DELVE: regenerates FILES.BBS in the file areas from the board's file
// database. The run's state (DelveRun) and the steps of the run.
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CBT/cbtree.h"
#include "formats/file_db.h"
#include "platform/batch_replace.h"
#include "platform/dos_file.h"

constexpr int kDelveVersion = 3;
// Exit status of a failure: an abnormal end, an area that failed while the
// run went on, a file another program holds, or a console that could not
// be written.
constexpr int kDelveAbnormalEnd = 3;

// A board file DELVE only reads: opened once, for reading under a shared
// lock that is held to the end of the run, so that no other program
// rewrites it meanwhile.
struct ReadFile {
  std::string name;  // DOS path
  DosFile f;
  int error = 0;  // errno of the failed open (EWOULDBLOCK: held elsewhere)
  bool tried = false;
  // The stream, opened by the first call; nullptr with `error` when it
  // could not be (every call then gives the same answer).
  FILE* open();
  void close() { f.reset(); }
  // Where the stream stands, when that is known: after a seek, moved on by
  // the bytes each read is known to have taken. A read that goes on from
  // there needs no seek, which would cost a call to the system.
  uint64_t at = 0;
  bool at_known = false;
  // Puts the open stream at `pos` unless it stands there: 0, or -1 with
  // errno (the position is then unknown).
  int seek(uint64_t pos);
  // After a read from the position: `n` bytes taken, or (`known` false) an
  // unknown number.
  void moved(uint64_t n, bool known = true) {
    at += n;
    at_known = at_known && known;
  }
};

// What became of each area, for the run's status and its summary: numbers
// as "processing area %u" shows them.
struct AreaOutcomes {
  std::set<unsigned> done, failed;
  bool failure = false;  // an area, or the run itself, failed
};

// One run of DELVE: set up by main from the command line and the parameter
// file, and handed by reference to every step. Nothing of a run lives
// outside it.
struct DelveRun {
  // Full mode (/F): every area, extra texts go into FILES.BBS.
  bool full_mode = false;
  // The board's system directory (system_path of the parameter file, made
  // explicit by dos_board_path).
  std::string system_dir;

  // The area lookups (area_directory): NUMBER.FDX, kept open once it opens
  // (a failed lookup ends the index library, as it does not close what it
  // could not read; the next area opens the index again), and SYSFILE.DAT.
  Tree* number_index = nullptr;
  bool library_started = false;
  ReadFile sysfile;

  // The file database, opened ahead of the areas and kept to the end of
  // the run; the walks read filesbbs.dat through dat_window.
  ReadFile adx_file, dat_file;
  FdbWindow dat_window{nullptr};
  // filesbbs.adx as far as the lookups by number have read it: each goes
  // on from where the last one stopped.
  FdbAreaIndex adx_index;

  // The new lists waiting to be committed together, each with its FILES.BAK.
  BackedUpReplacements lists;
  // The lists of this run, each once: the directory (device and inode, so
  // that every spelling and every way to it is one) and the list's name in
  // upper case, with the area that took it.
  std::map<std::tuple<dev_t, ino_t, std::string>, long> lists_taken;

  AreaOutcomes areas;

  DelveRun();
  DelveRun(const DelveRun&) = delete;
  DelveRun& operator=(const DelveRun&) = delete;
};

// Finds the parameter file through WREN and reads system_path from it.
// `shown` is the path as stored, `dir` the same on its mapped drive. 1, or
// -1 after a message when there is none.
int find_system_path(DelveRun& run, std::string* shown, std::string* dir);

// Opens NUMBER.FDX and SYSFILE.DAT for the lookups (area_directory) ahead
// of the areas. Adds to `held` the names another program holds; any other
// failure is reported by the lookup that needs the file.
void open_area_lookups(DelveRun& run, std::vector<std::string>* held);
// The download directory of file area `area` through NUMBER.FDX (the key is
// the first five characters of "%05d") and SYSFILE.DAT: `shown` as stored,
// `dir` the same on its mapped drive. 1 with the directory; -1 when the
// area has none (any failure is already reported and fails the area).
int area_directory(DelveRun& run, long area, std::string* shown, std::string* dir);
// Closes what area_directory keeps open (NUMBER.FDX, SYSFILE.DAT) at the
// end of the run.
void end_area_lookups(DelveRun& run);

// Opens filesbbs.adx and filesbbs.dat ahead of the areas, as
// open_area_lookups does.
void open_file_database(DelveRun& run, std::vector<std::string>* held);
// The record of filesbbs.adx at `index` (from 0), for the run over every
// area: 1, 0 past its last whole record, -1 on an abnormal end (reported).
int area_record_at(DelveRun& run, uint64_t index, FdbArea* rec);
// The first record of area `area` in filesbbs.adx, for an area named on
// the command line: 1, 0 when there is none (a number outside 0 to 65535
// has none), -1 on an abnormal end (reported).
int find_area_record(DelveRun& run, long area, FdbArea* rec);
// Regenerates the FILES.BBS in `dir` of the area whose record is `rec`,
// keeping the old list as FILES.BAK. 1 when done, when the area has no
// entries, or when the area failed and was left as it was (reported, the
// area marked failed); -1 on an abnormal end (already reported: the run
// must stop with kDelveAbnormalEnd).
int write_file_list(DelveRun& run, const FdbArea& rec, const std::string& dir);
// The lists write_file_list leaves waiting are committed together (all of
// a run's at once, unless the limit of open files is low): this commits
// the last of them, at the end of the run. 1, or -1 on an abnormal end
// (already reported).
int finish_file_lists(DelveRun& run);
// What became of a list the run left waiting (run.lists.report): a failure
// is reported and fails its area; a list in place marks it done.
void report_list(DelveRun& run, const BackedUpFile& f);

// ---- What became of each area ----
// A failure that belongs to no area (the parameter file, filesbbs.adx).
constexpr long kNoArea = LONG_MIN;
// The area's list is in place: replaced, or found up to date.
void mark_done(AreaOutcomes& areas, long area);
// The area failed (a failure, whatever else it did, wins over done); with
// kNoArea the run fails all the same.
void mark_failed(AreaOutcomes& areas, long area);
bool run_failed(const AreaOutcomes& areas);
// "areas done: 1, 4-7; failed: 2, 3" (numbers as the console shows them),
// or "" when no area was marked either way.
std::string areas_summary(const AreaOutcomes& areas);

// ---- Console and error stream ----
// Console output (standard output, host line ends).
void say(const std::string& text);
// The host path of a DOS name, for the error stream.
std::string host_of(const std::string& dos_name);
// The system's reason for `error`: "in use by another program" for a lock
// held elsewhere, else its text.
std::string reason_of(int error);
// After a failure message: "delve: HOST: REASON" on the error stream.
void explain(const std::string& host, const std::string& reason);
// An area that failed: the message on standard output, the system's text
// for `error` (an errno value) on the error stream, then explain() for the
// DOS name `name`; marks the area failed.
void fail_area(AreaOutcomes& areas, long area, const std::string& message, int error, const std::string& name);
// The same for an abnormal end; returns -1.
int abnormal_end(AreaOutcomes& areas, long area, const std::string& message, int error, const std::string& name);
// A file another program holds: "`NAME' is in use" on standard output, why
// on the error stream (`host` "" for that of the name); marks the area
// failed.
void in_use(AreaOutcomes& areas, long area, const std::string& name, const std::string& host = "");
// A name DELVE refuses to use: "delve: NAME: WHY" on the error stream;
// marks the area failed.
void refuse(AreaOutcomes& areas, long area, const std::string& name, const std::string& why);
// A name quoted as the messages show it: `name'
std::string quoted(const std::string& name);
