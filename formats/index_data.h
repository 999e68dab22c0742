// The cross-check of an index against the data file it indexes, as the
// board's programs read them:
//   user.ndx    the user file: every entry's item is the offset of a record
//               whose key, formed as NAMEDEX forms it, is the entry's key;
//               every record NAMEDEX would index is there once, and a record
//               it refuses (its key repeats an earlier record's) is not.
//   NUMBER.FDX  SysFile.Dat: each key is the "%05d" number of the _farea
//               record at the entry's offset; every file area is there.
//   NAME.FDX    SysFile.Dat, NAME.MDX SysMsg.Dat: every item is the
//               record_id of an area, and every area's own name is a key
//               carrying its record_id; other names of an area are listed,
//               not faults; NAME.MDX may hold the key "$MATRIX$".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBT/cbentries.h"

enum DataKind : int { kDataNone, kDataUsers, kDataAreaNumbers, kDataFileNames, kDataMessageNames };

// What an index of that name indexes (letter case does not count).
DataKind data_kind_for(const std::string& index_path);

// At most this many faults are kept as texts; the rest are counted.
constexpr size_t kFaultsShown = 5;

// The names of user records that no entry names, held to know the first
// record of each (a later one with an equal key is no fault: NAMEDEX refuses
// it): past this many, further ones are not counted and the count is a
// lower bound.
constexpr size_t kUnindexedNamesHeld = size_t(1) << 18;

struct DataReport {
  long records = 0;                  // user records or areas read
  size_t fault_count = 0;            // every fault found
  bool count_exact = true;           // false: at least fault_count
  std::vector<std::string> faults;   // the first kFaultsShown, in the order found
  std::vector<std::string> further;  // further names of areas (NAME.FDX, NAME.MDX)
  void add_fault(std::string text);
  // The same with the text made only when it is kept.
  template <typename MakeText>
  void count_fault(const MakeText& text) {
    if (faults.size() < kFaultsShown) faults.push_back(text());
    ++fault_count;
  }
  void add_faults(const DataReport& more);  // its faults after these
};

// One pass over the user file from its start, one record at a time, that
// gives each record's index key, formed as NAMEDEX forms it, and whether an
// earlier record has that key; with the entries of user.ndx it is also the
// cross-check above (check_against_data runs it for kDataUsers), so that
// one read of the file serves every check of it. What it holds grows with
// the entries, not with the user file: the keys no entry holds are kept,
// with the first record of each, up to kUnindexedNamesHeld.
struct UserPassState;
class UserPass {
 public:
  // `entries` (nullptr: no index to compare) stay the caller's, unchanged,
  // until finish. The index order (cbkeyfold) must stay set until then.
  UserPass(const std::vector<IndexEntry>* entries, uint64_t data_size);
  ~UserPass();
  UserPass(const UserPass&) = delete;
  UserPass& operator=(const UserPass&) = delete;

  static constexpr long kFirst = -1;    // no earlier record has the key
  static constexpr long kUnknown = -2;  // past the keys held: not known
  // A record as the pass meets it: its number, its kUsrSize bytes, its key
  // and kFirst, kUnknown or the first record with its key (NAMEDEX leaves
  // this one out of the index).
  using EachRecord = std::function<void(long r, const uint8_t* rec, const std::string& key, long repeats)>;
  // Reads the file from its start to its last whole record, handing every
  // record to `each` (when given) after the cross-check has seen it: 1, or
  // -1 when reading failed, with *why.
  int read(FILE* data, const EachRecord& each, std::string* why);
  // The records read and, with entries, the cross-check's faults.
  void finish(const std::string& data_name, DataReport* report);

 private:
  std::unique_ptr<UserPassState> s_;
};

// Reads the data file from its start, one record at a time, and compares it
// with the entries (in key order); what it holds grows with the entries, not
// with the data file. `data_name` names the file in the fault texts. 1 when
// compared (faults or not); -1 when reading the data file failed, with *why.
int check_against_data(DataKind kind, const std::vector<IndexEntry>& entries, FILE* data,
                       uint64_t data_size, const std::string& data_name, DataReport* report,
                       std::string* why);
