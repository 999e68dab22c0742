#include "formats/index_data.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "CBT/cbtree.h"
#include "common/le.h"
#include "formats/area_records.h"
#include "formats/index_keys.h"
#include "formats/user_file.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

constexpr const char* kMatrixKey = "$MATRIX$";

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

int read_failed(std::string* why) {
  *why = dos_strerror(errno ? errno : EIO);
  return -1;
}

// ---- user.ndx against the user file --------------------------------------

// The index's compare function: keys it finds equal are one.
int key_cmp(const std::string& a, const std::string& b) {
  return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                  reinterpret_cast<const uint8_t*>(b.data()), int(b.size()));
}

struct IndexOrder {
  bool operator()(const std::string& a, const std::string& b) const { return key_cmp(a, b) < 0; }
};

// A record entries point at, as the pass found it. An entry's item is 32
// bits, so such a record's number is below 2^21; entries are numbered in
// 32 bits too (more would not fit in memory).
struct Pointed {
  uint32_t record = 0;
  uint32_t first = 0, end = 0;  // its entries: pointing[first, end), in key order
  int32_t repeats = -1;         // -1, or the earlier record with an equal key
  int32_t indexed_by = -1;      // the entry that indexes it
  int32_t key = -1;  // in UserPassState::record_keys: its key, kept when an entry's differs or it repeats
};

constexpr size_t kUserBatch = 64;  // records a read
constexpr uint32_t kNoGroup = UINT32_MAX;

}  // namespace

struct UserPassState {
  const std::vector<IndexEntry>* entries = nullptr;
  // Where the records' names may hold password bytes (a file shifted by a
  // header), no key is shown: neither the records' nor the entries', which
  // NAMEDEX made from the same names.
  bool hide_keys = false;
  // The entries' keys, one entry of each in index order, with the first
  // record that has it (-1 until one has); the key of each entry, there.
  std::vector<uint32_t> keys;
  std::vector<long> first;
  std::vector<uint32_t> group;
  // The other keys met, with the first record of each: a later record with
  // one is no fault (NAMEDEX refuses it).
  std::map<std::string, long, IndexOrder> unindexed;
  // The entries that point at the start of a record, by record and then in
  // key order (record << 32 | entry), and the records they point at, in
  // file order.
  std::vector<uint64_t> pointing;
  std::vector<Pointed> pointed;
  size_t next_pointed = 0;
  std::vector<std::string> record_keys;
  DataReport missing;
  long r = 0;
  std::string name, key;

  std::string shown(const std::string& k) const { return hide_keys ? std::string(kHiddenText) : quoted(k); }
  static uint32_t entry_of(uint64_t pointing_at) { return uint32_t(pointing_at); }
  uint32_t group_of_key(const Pointed* p) const;
  long first_with_key(long rec_number, const Pointed* p);
  void compare(long rec_number, long repeats, Pointed* p);
};

// Where the key held is among the entries' keys, or kNoGroup. An entry
// pointing at the record mostly has it: that is looked at first.
uint32_t UserPassState::group_of_key(const Pointed* p) const {
  const std::vector<IndexEntry>& e = *entries;
  if (p)
    for (uint32_t j = p->first; j < p->end; ++j)
      if (e[entry_of(pointing[j])].key == key) return group[entry_of(pointing[j])];
  auto below = [&e](uint32_t i, const std::string& sought) { return key_cmp(e[i].key, sought) < 0; };
  auto k = std::lower_bound(keys.begin(), keys.end(), key, below);
  if (k != keys.end() && key_cmp(key, e[*k].key) == 0) return uint32_t(k - keys.begin());
  return kNoGroup;
}

// kFirst, kUnknown or the first record with the key held, that of record
// rec_number, which `p` is when entries point at it.
long UserPassState::first_with_key(long rec_number, const Pointed* p) {
  const uint32_t g = entries ? group_of_key(p) : kNoGroup;
  if (g != kNoGroup) {
    if (first[g] < 0) first[g] = rec_number;
    return first[g] == rec_number ? UserPass::kFirst : first[g];
  }
  auto u = unindexed.find(key);
  if (u != unindexed.end()) return u->second;
  if (unindexed.size() < kUnindexedNamesHeld) {
    unindexed.emplace(key, rec_number);
    return UserPass::kFirst;
  }
  missing.count_exact = false;  // whether it is the first with its key is not known
  return UserPass::kUnknown;
}

// Record rec_number, of the key held, against the entries that point at
// it (`p`, or none).
void UserPassState::compare(long rec_number, long repeats, Pointed* p) {
  long indexed_by = -1;
  if (p) {
    // A record whose first-ness is not known counts as the first.
    p->repeats = int32_t(repeats == UserPass::kUnknown ? -1 : repeats);
    bool keep_key = p->repeats >= 0;
    for (uint32_t j = p->first; j < p->end; ++j) {
      if ((*entries)[entry_of(pointing[j])].key != key)
        keep_key = true;
      else if (p->repeats < 0 && indexed_by < 0)
        indexed_by = long(entry_of(pointing[j]));
    }
    p->indexed_by = int32_t(indexed_by);
    if (keep_key) {
      p->key = int32_t(record_keys.size());
      record_keys.push_back(key);
    }
  }
  if (repeats == UserPass::kFirst && indexed_by < 0)
    missing.count_fault([&] {
      return "record " + std::to_string(rec_number) + " " + shown(key) + " at " +
             std::to_string(uint64_t(rec_number) * kUsrSize) + " is missing from the index";
    });
}

UserPass::UserPass(const std::vector<IndexEntry>* entries, uint64_t data_size) : s_(new UserPassState) {
  UserPassState& s = *s_;
  s.hide_keys = ranges_touch(usr_password_places(data_size), kUsrName, kUsrName + kUsrNameSize);
  s.entries = entries;
  if (!entries) return;
  const std::vector<IndexEntry>& e = *entries;
  std::vector<uint32_t> order(e.size());
  for (size_t i = 0; i < e.size(); ++i) order[i] = uint32_t(i);
  auto before = [&e](uint32_t a, uint32_t b) { return key_cmp(e[a].key, e[b].key) < 0; };
  if (!std::is_sorted(order.begin(), order.end(), before))
    std::stable_sort(order.begin(), order.end(), before);
  s.group.resize(e.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || key_cmp(e[order[k - 1]].key, e[order[k]].key) != 0) s.keys.push_back(order[k]);
    s.group[order[k]] = uint32_t(s.keys.size() - 1);
  }
  s.first.assign(s.keys.size(), -1);
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].item >= 0 && uint32_t(e[i].item) % kUsrSize == 0)
      s.pointing.push_back(uint64_t(uint32_t(e[i].item) / kUsrSize) << 32 | i);
  if (!std::is_sorted(s.pointing.begin(), s.pointing.end())) std::sort(s.pointing.begin(), s.pointing.end());
  for (size_t j = 0; j < s.pointing.size(); ++j) {
    const uint32_t record = uint32_t(s.pointing[j] >> 32);
    if (j == 0 || record != s.pointed.back().record) {
      s.pointed.emplace_back();
      s.pointed.back().record = record;
      s.pointed.back().first = uint32_t(j);
    }
    s.pointed.back().end = uint32_t(j + 1);
  }
}

UserPass::~UserPass() = default;

int UserPass::read(FILE* data, const EachRecord& each, std::string* why) {
  UserPassState& s = *s_;
  std::vector<uint8_t> batch(kUserBatch * kUsrSize);
  errno = 0;
  if (dos_fseek(data, 0, SEEK_SET) != 0) return read_failed(why);
  for (bool more = true; more;) {
    size_t got = 0;
    more = read_usrs(data, batch.data(), kUserBatch, &got) == 1;
    for (size_t k = 0; k < got; ++k, ++s.r) {
      const uint8_t* rec = &batch[k * kUsrSize];
      usr_name(rec, &s.name);
      name_key(s.name, &s.key);
      Pointed* p = nullptr;
      if (s.next_pointed < s.pointed.size() && s.pointed[s.next_pointed].record == uint64_t(s.r))
        p = &s.pointed[s.next_pointed++];
      const long repeats = s.first_with_key(s.r, p);
      if (s.entries) s.compare(s.r, repeats, p);
      if (each) each(s.r, rec, s.key, repeats);
    }
  }
  return usr_status == kUsrEnd ? 1 : read_failed(why);
}

void UserPass::finish(const std::string& data_name, DataReport* rep) {
  const UserPassState& s = *s_;
  const long r = s.r;
  rep->records = r;
  if (!s.entries) return;
  const std::vector<IndexEntry>& entries = *s.entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    auto at = [&] {
      return "entry " + std::to_string(i) + " " + s.shown(e.key) + " points at " + std::to_string(e.item);
    };
    if (e.item < 0 || uint32_t(e.item) % kUsrSize != 0) {
      rep->count_fault([&] { return at() + ", not the start of a record"; });
      continue;
    }
    const uint64_t n = uint64_t(e.item) / kUsrSize;
    if (n >= uint64_t(r)) {
      rep->count_fault([&] {
        return at() + ", past the end of " + data_name + " (" + std::to_string(r) + " records)";
      });
      continue;
    }
    const Pointed& p = *std::lower_bound(s.pointed.begin(), s.pointed.end(), n,
                                         [](const Pointed& a, uint64_t rec) { return a.record < rec; });
    if (p.repeats >= 0)
      rep->count_fault([&] {
        return at() + ", record " + std::to_string(n) + ", which NAMEDEX refuses (its key " +
               s.shown(s.record_keys[size_t(p.key)]) + " repeats record " + std::to_string(p.repeats) + "'s)";
      });
    else if (p.key >= 0 && s.record_keys[size_t(p.key)] != e.key)
      rep->count_fault([&] {
        return at() + ", record " + std::to_string(n) + ", whose key is " +
               s.shown(s.record_keys[size_t(p.key)]);
      });
    else if (p.indexed_by != long(i))
      rep->count_fault([&] {
        return at() + ", record " + std::to_string(n) + ", already indexed by entry " +
               std::to_string(p.indexed_by);
      });
  }
  rep->add_faults(s.missing);
}

namespace {

// The user file from its start, against the entries (in key order).
int check_users(const std::vector<IndexEntry>& entries, FILE* data, uint64_t data_size,
                const std::string& data_name, DataReport* rep, std::string* why) {
  UserPass pass(&entries, data_size);
  if (pass.read(data, nullptr, why) != 1) return -1;
  pass.finish(data_name, rep);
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

// Hands every area record of the file, in file order, to `each`, one at a
// time: 1, or -1 when reading failed, with *why. *count gets the areas read.
int each_area(bool file_areas, FILE* data, long* count, const std::function<void(const Area&)>& each,
              std::string* why) {
  errno = 0;
  for (*count = 0;; ++*count) {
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
    each(a);
  }
  return area_status == kAreaEnd ? 1 : read_failed(why);
}

int check_numbers(const std::vector<IndexEntry>& entries, FILE* data, uint64_t data_size,
                  const std::string& data_name, DataReport* rep, std::string* why) {
  std::map<uint32_t, std::vector<size_t>> at_offset;  // the entries pointing at each offset, in key order
  for (size_t i = 0; i < entries.size(); ++i) at_offset[uint32_t(entries[i].item)].push_back(i);
  std::vector<bool> placed(entries.size(), false);  // an area starts where it points
  std::map<size_t, std::string> entry_faults;
  std::set<uint32_t> claimed;  // offsets of areas met: the first area at an offset counts
  DataReport missing;
  auto at_text = [&entries](size_t i) {
    return entry_text(i, entries[i]) + " points at " + std::to_string(uint32_t(entries[i].item));
  };
  const int read = each_area(true, data, &rep->records, [&](const Area& a) {
    long indexed_by = -1;
    auto it = at_offset.find(a.offset);
    if (it != at_offset.end() && claimed.insert(a.offset).second) {
      const std::string key = number_fdx_key(a.number);
      for (size_t i : it->second) {
        placed[i] = true;
        if (key != entries[i].key)
          entry_faults[i] = at_text(i) + ", the record of " + area_text(a) + " (key " + quoted(key) + ")";
        else if (indexed_by >= 0)
          entry_faults[i] = at_text(i) + ", already indexed by entry " + std::to_string(indexed_by);
        else
          indexed_by = long(i);
      }
    }
    if (indexed_by < 0)
      missing.count_fault([&] { return area_text(a) + " at " + std::to_string(a.offset) + " is missing from the index"; });
  }, why);
  if (read != 1) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!placed[i]) {
      if (uint64_t(uint32_t(entries[i].item)) >= data_size)
        rep->add_fault(at_text(i) + ", past the end of " + data_name + " (" + std::to_string(data_size) + " bytes)");
      else
        rep->add_fault(at_text(i) + ", not the start of an area record");
    } else if (entry_faults.count(i)) {
      rep->add_fault(entry_faults[i]);
    }
  }
  rep->add_faults(missing);
  return 1;
}

int check_names(const std::vector<IndexEntry>& entries, FILE* data, bool message_areas, DataReport* rep,
                std::string* why) {
  auto counts = [message_areas](const IndexEntry& e) { return !(message_areas && e.key == kMatrixKey); };
  std::map<uint32_t, std::string> first_area;  // the first area of each record_id an entry carries
  std::map<std::pair<uint32_t, std::string>, bool> own;  // (record_id, key) of an entry: an area has both
  for (const IndexEntry& e : entries)
    if (counts(e)) {
      first_area.emplace(uint32_t(e.item), "");
      own.emplace(std::make_pair(uint32_t(e.item), e.key), false);
    }
  DataReport missing;
  const int read = each_area(!message_areas, data, &rep->records, [&](const Area& a) {
    auto first = first_area.find(a.record_id);
    if (first != first_area.end() && first->second.empty()) first->second = area_text(a);
    auto o = own.find(std::make_pair(a.record_id, a.name));
    if (o != own.end())
      o->second = true;
    else
      missing.count_fault([&] {
        return area_text(a) + " (record_id " + std::to_string(a.record_id) +
               ") is missing from the index under its own name";
      });
  }, why);
  if (read != 1) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    if (!counts(e)) continue;
    // Several areas may share a record_id: the entry is the own name of any.
    const std::string& area = first_area[uint32_t(e.item)];
    if (area.empty())
      rep->add_fault(entry_text(i, e) + " carries " + std::to_string(uint32_t(e.item)) +
                     ", the record_id of no area");
    else if (!own[std::make_pair(uint32_t(e.item), e.key)])
      rep->further.push_back("further name " + quoted(e.key) + " of " + area);
  }
  rep->add_faults(missing);
  return 1;
}

}  // namespace

DataKind data_kind_for(const std::string& index_path) {
  const std::string base = lower_base(index_path);
  if (base == "user.ndx") return kDataUsers;
  if (base == "number.fdx") return kDataAreaNumbers;
  if (base == "name.fdx") return kDataFileNames;
  if (base == "name.mdx") return kDataMessageNames;
  return kDataNone;
}

void DataReport::add_fault(std::string text) {
  count_fault([&text] { return std::move(text); });
}

void DataReport::add_faults(const DataReport& more) {
  fault_count += more.fault_count;
  count_exact = count_exact && more.count_exact;
  for (size_t i = 0; i < more.faults.size() && faults.size() < kFaultsShown; ++i) faults.push_back(more.faults[i]);
}

int check_against_data(DataKind kind, const std::vector<IndexEntry>& entries, FILE* data, uint64_t data_size,
                       const std::string& data_name, DataReport* report, std::string* why) {
  switch (kind) {
    case kDataUsers: return check_users(entries, data, data_size, data_name, report, why);
    case kDataAreaNumbers: return check_numbers(entries, data, data_size, data_name, report, why);
    case kDataFileNames: return check_names(entries, data, false, report, why);
    case kDataMessageNames: return check_names(entries, data, true, report, why);
    case kDataNone: break;
  }
  *why = "no data check for this index";
  return -1;
}
