/*
 * Compares the entries of an index with the records of the data file they point into. The index's
 * file name decides the kind of check. The data file is read through first, then each entry is
 * matched to a record or area, and last the records or areas that no entry accounted for are
 * reported. Disagreements are collected as text in the report and do not stop the check; a read
 * failure does, with -1 and a reason.
 */
#include "cbtcheck/data_check.h"

#include <cerrno>
#include <cstring>
#include <map>

#include "CBT/cbtree.h"
#include "formats/area_records.h"
#include "common/le.h"
#include "formats/user_record.h"
#include "namedex/name_key.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

constexpr const char* kMatrixKey = "$MATRIX$";

// Folds only A to Z, so NUMBER.FDX and number.fdx name the same kind of index.
std::string lower_base(const std::string& path) {
  std::string base = path.substr(dos_dir_part(path).size());
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return base;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string entry_text(size_t i, const IndexEntry& e) {
  return "entry " + std::to_string(i) + " " + quoted(e.key);
}

// Callers clear errno before they start reading, so that an older error is not given as the
// reason. If it is still zero, the general text is used.
int read_failed(std::string* why) {
  *why = errno ? std::strerror(errno) : "read error";
  return -1;
}

// ---- user.ndx against the user file --------------------------------------

// The order of the index's compare function: keys it finds equal are one.
struct IndexOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
  }
};

int check_users(const std::vector<IndexEntry>& entries, FILE* data, const std::string& data_name,
                DataReport* rep, std::string* why) {
  // The key of every whole record, and the record an equal key came first in
  // (NAMEDEX refuses the later ones).
  std::vector<std::string> keys;
  std::vector<long> repeats;  // -1, or the earlier record with an equal key
  std::map<std::string, long, IndexOrder> first_with_key;
  uint8_t rec[kUsrSize];
  errno = 0;
  while (read_usr(data, rec) == 1) {
    std::string key = name_key(usr_name(rec));
    // The map's size is not the record number, since repeats are not added; keys.size() is. When
    // an equal key is already there, emplace leaves it alone and returns it, so equal keys in
    // records 0, 2 and 5 give repeats of -1, 0 and 0.
    auto placed = first_with_key.emplace(key, long(keys.size()));
    repeats.push_back(placed.second ? -1 : placed.first->second);
    keys.push_back(std::move(key));
  }
  // The loop stops on any result but 1, and only the status tells the end of the file from a
  // failure.
  if (usr_status != kUsrEnd) return read_failed(why);
  rep->records = long(keys.size());

  std::vector<long> indexed_by(keys.size(), -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    const std::string at = entry_text(i, e) + " points at " + std::to_string(e.item);
    // The sign is tested before the cast, which would turn a negative item into a large positive
    // offset.
    if (e.item < 0 || uint32_t(e.item) % kUsrSize != 0) {
      rep->faults.push_back(at + ", not the start of a record");
      continue;
    }
    const size_t r = size_t(e.item) / kUsrSize;
    // This test must come first, because the branches after it use r as a subscript.
    if (r >= keys.size()) {
      rep->faults.push_back(at + ", past the end of " + data_name + " (" + std::to_string(keys.size()) +
                            " records)");
    } else if (repeats[r] >= 0) {
      rep->faults.push_back(at + ", record " + std::to_string(r) + ", which NAMEDEX refuses (its key " +
                            quoted(keys[r]) + " repeats record " + std::to_string(repeats[r]) + "'s)");
    } else if (keys[r] != e.key) {
      rep->faults.push_back(at + ", record " + std::to_string(r) + ", whose key is " + quoted(keys[r]));
    } else if (indexed_by[r] >= 0) {
      rep->faults.push_back(at + ", record " + std::to_string(r) + ", already indexed by entry " +
                            std::to_string(indexed_by[r]));
    } else {
      // Only an entry that passes every test claims its record. A record reached only under a
      // wrong key therefore gets two faults: one for the entry here and one below as missing.
      indexed_by[r] = long(i);
    }
  }
  // Records that repeat an earlier key are expected to be absent, so they are not reported.
  for (size_t r = 0; r < keys.size(); ++r)
    if (repeats[r] < 0 && indexed_by[r] < 0)
      rep->faults.push_back("record " + std::to_string(r) + " " + quoted(keys[r]) + " at " +
                            std::to_string(r * kUsrSize) + " is missing from the index");
  return 1;
}

// ---- the area indexes ------------------------------------------------------

struct Area {
  uint32_t offset = 0;
  uint16_t number = 0;
  std::string name;
  uint32_t record_id = 0;
};

std::string area_text(const Area& a) { return "area " + std::to_string(a.number) + " " + quoted(a.name); }

int read_areas(bool file_areas, FILE* data, std::vector<Area>* areas, std::string* why) {
  errno = 0;
  for (;;) {
    // The position is taken before the read, as it must be the start of the record, which is what
    // the number index stores.
    const long pos = std::ftell(data);
    Area a;
    a.offset = uint32_t(pos < 0 ? 0 : pos);
    if (file_areas) {
      FareaRecord rec;
      if (read_farea(data, &rec) != 1) break;
      a.number = le16(rec.fixed + kFareaNumber);
      a.name = farea_name(rec);
      a.record_id = le32(rec.fixed + kFareaRecordId);
    } else {
      MareaRecord rec;
      if (read_marea(data, &rec) != 1) break;
      a.number = le16(rec.fixed + kMareaNumber);
      a.name = marea_name(rec);
      a.record_id = le32(rec.fixed + kMareaRecordId);
    }
    areas->push_back(a);
  }
  // Both readers end the loop in the same way at the end of the data and on an error; area_status
  // separates the two.
  return area_status == kAreaEnd ? 1 : read_failed(why);
}

void check_numbers(const std::vector<IndexEntry>& entries, const std::vector<Area>& areas, uint64_t data_size,
                   const std::string& data_name, DataReport* rep) {
  // Entries of the number index hold byte offsets, so areas are looked up by where their record
  // starts.
  std::map<uint32_t, size_t> at_offset;
  for (size_t a = 0; a < areas.size(); ++a) at_offset.emplace(areas[a].offset, a);
  std::vector<long> indexed_by(areas.size(), -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    const std::string at = entry_text(i, e) + " points at " + std::to_string(uint32_t(e.item));
    auto it = at_offset.find(uint32_t(e.item));
    if (it == at_offset.end()) {
      // Items are compared as unsigned here: -1 counts as offset 4294967295.
      if (uint64_t(uint32_t(e.item)) >= data_size)
        rep->faults.push_back(at + ", past the end of " + data_name + " (" + std::to_string(data_size) + " bytes)");
      else
        rep->faults.push_back(at + ", not the start of an area record");
      continue;
    }
    const Area& a = areas[it->second];
    const std::string key = number_fdx_key(a.number);
    if (key != e.key)
      rep->faults.push_back(at + ", the record of " + area_text(a) + " (key " + quoted(key) + ")");
    else if (indexed_by[it->second] >= 0)
      rep->faults.push_back(at + ", already indexed by entry " + std::to_string(indexed_by[it->second]));
    else
      indexed_by[it->second] = long(i);
  }
  // An area stays unclaimed if its only entry had the wrong key, so it is listed here as well.
  for (size_t a = 0; a < areas.size(); ++a)
    if (indexed_by[a] < 0)
      rep->faults.push_back(area_text(areas[a]) + " at " + std::to_string(areas[a].offset) +
                            " is missing from the index");
}

// Entries of the name indexes carry a record_id, not an offset. Each area needs an entry under its
// own name, while other names for a known record_id are listed as further names and are not
// faults.
void check_names(const std::vector<IndexEntry>& entries, const std::vector<Area>& areas, bool matrix_allowed,
                 DataReport* rep) {
  std::map<uint32_t, size_t> by_id;  // the first area of each record_id
  for (size_t a = 0; a < areas.size(); ++a) by_id.emplace(areas[a].record_id, a);
  std::vector<bool> own_name(areas.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    // This key is skipped before the lookup, so its item is never compared with the areas.
    if (matrix_allowed && e.key == kMatrixKey) continue;
    auto it = by_id.find(uint32_t(e.item));
    if (it == by_id.end()) {
      rep->faults.push_back(entry_text(i, e) + " carries " + std::to_string(uint32_t(e.item)) +
                            ", the record_id of no area");
      continue;
    }
    // Several areas may share a record_id: the entry is the own name of any.
    bool own = false;
    // The scan can start at the first area with this record_id, and it goes on after a match so
    // that one entry marks every area sharing both record_id and name. If areas 0 and 3 share an
    // id but not a name, an entry with area 3's name marks only area 3.
    for (size_t a = it->second; a < areas.size(); ++a)
      if (areas[a].record_id == uint32_t(e.item) && areas[a].name == e.key) own_name[a] = own = true;
    if (!own) rep->further.push_back("further name " + quoted(e.key) + " of " + area_text(areas[it->second]));
  }
  for (size_t a = 0; a < areas.size(); ++a)
    if (!own_name[a])
      rep->faults.push_back(area_text(areas[a]) + " (record_id " + std::to_string(areas[a].record_id) +
                            ") is missing from the index under its own name");
}

}  // namespace

// The directory plays no part in the choice, and a name not listed here gives kDataNone.
DataKind data_kind_for(const std::string& index_path) {
  const std::string base = lower_base(index_path);
  if (base == "user.ndx") return kDataUsers;
  if (base == "number.fdx") return kDataAreaNumbers;
  if (base == "name.fdx") return kDataFileNames;
  if (base == "name.mdx") return kDataMessageNames;
  return kDataNone;
}

// The data file must be positioned at its start, since user records are numbered from the first
// one read. A return of 1 means the comparison was completed, not that it found no faults.
// kDataNone has no branch of its own, so the caller has to deal with it beforehand.
int check_against_data(DataKind kind, const std::vector<IndexEntry>& entries, FILE* data, uint64_t data_size,
                       const std::string& data_name, DataReport* report, std::string* why) {
  if (kind == kDataUsers) return check_users(entries, data, data_name, report, why);
  std::vector<Area> areas;
  if (read_areas(kind != kDataMessageNames, data, &areas, why) != 1) return -1;
  report->records = long(areas.size());
  if (kind == kDataAreaNumbers)
    check_numbers(entries, areas, data_size, data_name, report);
  else
    check_names(entries, areas, kind == kDataMessageNames, report);
  return 1;
}
