// A scratch board for DELVE runs: drive C: is a temporary directory, the
// parameter file is C:\BOARD\MAIN.PRM with the system directory C:\SYS\,
// file areas live under C:\FILES\.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testkit/filedb_builder.h"
#include "testkit/files.h"
#include "testkit/run.h"

// What every run that finds its system directory prints first.
extern const char* const kDelveHead;
// The usage text (DELVE ?).
extern const char* const kDelveUsage;
// What the index library reports when NUMBER.FDX cannot be opened.
extern const std::string kNumberIndexOpenFailed;

class DelveBoard {
 public:
  DelveBoard();

  // A board whose drive C: is the directory `below` inside the scratch
  // directory (tree()), so that what lies around the drive can be watched.
  explicit DelveBoard(const std::string& below);

  // Host path of a path relative to drive C:.
  std::string host(const std::string& rel) const { return drive_ + "/" + rel; }
  // Host path of a path relative to the scratch directory around it.
  std::string tree(const std::string& rel = "") const { return root_ / rel; }
  // Where the runs start (drive C:'s root unless set).
  std::string cwd;

  // A file area: a SysFile.Dat record with this DOWNLOAD PATH (a DOS path)
  // and its NUMBER.FDX key.
  void area(uint16_t number, const std::string& download_path);
  // A NUMBER.FDX entry with any item.
  void number_key(uint16_t number, int32_t item) { keys_.emplace_back(number, item); }
  std::string& sysfile() { return sysfile_; }

  FileDbBuilder db;
  // A file database area whose walk gives one file line.
  void one_file(uint16_t number, const char* name, const char* desc) {
    db.area(number, db.add(FdbEntryBuilder(number, name, kFdbFile).description(desc)));
  }

  // Writes SysFile.Dat, NUMBER.FDX, filesbbs.adx and filesbbs.dat.
  void write() const;
  // Runs in `cwd` with WREN=C:\BOARD\MAIN unless env says otherwise.
  RunResult run(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {},
                const std::vector<std::string>& unset = {}) const;
  // The options of those runs.
  RunOptions options(const std::map<std::string, std::string>& env = {},
                     const std::vector<std::string>& unset = {}) const;
  RunResult run_program_as(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env = {},
                           const std::vector<std::string>& unset = {}) const;

 private:
  TempDir root_;
  std::string drive_;
  std::string sysfile_;
  std::vector<std::pair<uint16_t, int32_t>> keys_;
};

// A board of `areas` file areas, C:\FILES\A1\ to C:\FILES\A<areas>\,
// each listing one file, F.ZIP.
struct ManyAreas : DelveBoard {
  explicit ManyAreas(int areas);
  int areas;
  // Every area's FILES.BBS ("old list N") and an older FILES.BAK.
  void lay_out_lists() const;
  // Every area's FILES.BBS and FILES.BAK, one after another.
  std::string lists() const;
  // What lists() gives after a run over lay_out_lists().
  std::string lists_after_a_run() const;
};

// The parameter file with this system_path (version 18).
std::string prm_with_system_path(const std::string& system_path);
// Writes NUMBER.FDX with the library: keys "%05d", items as given.
void write_number_index(const std::string& host_path,
                        const std::vector<std::pair<uint16_t, int32_t>>& keys);
