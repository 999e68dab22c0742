// wrencheck: one read-only check of a whole board. The board's files are
// found from the parameter file and the area records; each is opened once,
// for reading, under a shared lock, and read once: the checks below work
// on what was read. Nothing is ever written.
//
// Each check family fills the report with one line (Check) per file or
// group of files it looks at; run_checks runs them in order.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "CBT/cbentries.h"
#include "formats/file_db.h"
#include "formats/index_data.h"
#include "formats/prm.h"
#include "platform/dos_file.h"

// At most this many faults of a check are kept as texts; the rest are counted.
constexpr size_t kCheckFaultsShown = 5;
// The largest board file read whole (area files, indexes, lists, LREAD.DAT).
constexpr size_t kCheckFileLimit = size_t(64) << 20;

enum CheckState : int { kCheckOk, kCheckFaulty, kCheckNotDone };

// One line of the report.
struct Check {
  std::string name;  // what was checked: "SysFile.Dat", "paths", ...
  std::string file;  // the DOS path, "" for a check over many files
  CheckState state = kCheckOk;
  std::string detail;  // what the check found ("3 areas")
  std::string why;     // why it could not be done
  size_t fault_count = 0;
  bool count_exact = true;
  std::vector<std::string> faults;  // the first kCheckFaultsShown
  std::vector<std::string> repairs;  // what mends the faults, each once

  void fault(const std::string& text, const std::string& repair);
  void not_done(const std::string& why);
};

struct Report {
  std::deque<Check> checks;  // a check's reference stays good as more are added
  // Heard as each check ends (the next one begins, or the run ends), with
  // the seconds since it began: the benchmark's figures.
  std::function<void(const Check&, double seconds)> on_done;
  std::chrono::steady_clock::time_point began;
  Check& add(const std::string& name, const std::string& file = "");
  void finish();  // the last check has ended
  // 0 clean, 1 faults found, 2 a check could not be done.
  int status() const;
};

// A board file as read: its bytes (whole), or why it could not be.
struct ReadBoardFile {
  std::string path;  // DOS path, on its drive
  bool read = false;
  bool missing = false;  // no such file
  std::string bytes;
  std::string why;
};

struct FileArea {
  uint32_t offset = 0;
  uint16_t number = 0;
  std::string name;
  std::string download_path;  // as stored
  std::vector<std::pair<std::string, std::string>> paths;  // (field, stored) of every path text
};

struct MessageArea {
  uint16_t number = 0;
  std::string name;
  std::string path;  // as stored
};

// What the checks learn of the board and hand on to each other.
struct Board {
  std::string prm_path;  // as given, with ".PRM"
  Prm prm;
  bool prm_loaded = false;
  std::string system_dir;  // system_path on its drive, "" when there is none
  std::string system_why;  // why there is none
  std::string repair_word;  // the parameter file's name as the repairs spell it
  ReadBoardFile sysfile, sysmsg, adx;
  std::vector<FileArea> file_areas;
  std::vector<MessageArea> message_areas;
  std::vector<FdbArea> fdb_areas;
  // user.ndx, whole and a sound tree (indexes.cpp): its line waits for the
  // one pass over the user file (users.cpp), which compares its entries.
  Check* user_index = nullptr;
  std::vector<IndexEntry> user_entries;
  long user_index_entries = 0;
  // USER.DAT, opened once under its shared lock (user_file) for every
  // check that reads it, and read once (users.cpp): every caller_id with
  // its record number, sorted; the form of the records.
  DosFile users;
  uint64_t users_size = 0;
  bool users_tried = false;
  std::string users_path, users_why;
  bool users_read = false;
  std::vector<std::pair<uint32_t, uint32_t>> caller_ids;
  bool ids_complete = true;    // false: past kUsersHeld, not every id is held
  bool previous_form = false;  // every record is of the previous form
  uint64_t user_count = 0;
  // Previous form: the last-read values of the areas that have an LREAD.DAT
  // (lread_numbers, at most 256), user by user, when they fit in kValuesHeld.
  std::vector<uint16_t> lread_numbers;
  std::vector<uint16_t> lastread;
  bool values_held = false;
};

// The caller_ids held for the LREAD.DAT check, and the last-read values.
constexpr size_t kUsersHeld = size_t(1) << 23;
constexpr size_t kValuesHeld = size_t(128) << 20;  // bytes

// Ends the user.ndx line that waits for the pass: with the cross-check's
// report, or, when rep is nullptr, not done for `why`.
void user_index_compared(Board* board, const DataReport* rep, const std::string& why);

// The LREAD.DAT check, in two steps around the pass over the user file:
// which areas have one (before), then each against the users (after).
void find_lread_files(Board* board);
void check_lread_files(Board* board, Report* report);

// The check families, in the order run_checks runs them. Each adds its
// lines to the report and what later families need to the board.
void check_board_files(Board* board, Report* report);  // parameter file, area files, file database, menus
void check_indexes(Board* board, Report* report);      // NAME.FDX, NAME.MDX, NUMBER.FDX, user.ndx
void check_users(Board* board, Report* report);        // USER.DAT (and user.ndx against it), every LREAD.DAT
void check_file_lists(Board* board, Report* report);   // filesbbs.dat walks, FILES.BBS
void check_paths(Board* board, Report* report);        // every stored path

// The whole check of the board whose parameter file is `prm_name` (".PRM"
// appended, as TALLOW takes it). `timed`, when given, becomes the report's
// on_done: it hears each check and its seconds as it ends.
Report run_checks(const std::string& prm_name,
                  const std::function<void(const Check&, double seconds)>& timed = nullptr);

// Reads a board file whole, at most kCheckFileLimit bytes, under a shared lock.
ReadBoardFile read_board_file(const std::string& dos_path);
// `path` made explicit on its drive (dos_board_path); "" with *why when it is refused.
std::string board_path(const std::string& stored, std::string* why);
// The board's USER.DAT, opened on first use; nullptr with board->users_why.
FILE* user_file(Board* board);
// A stream over bytes held in memory, for readers that take a FILE*; nullptr
// when none can be made. Closed with std::fclose.
FILE* bytes_stream(const std::string& bytes);
