#include "formats/index_data.h"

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

// The order of the index's compare function: keys it finds equal are one.
struct IndexOrder {
  bool operator()(const std::string& a, const std::string& b) const {
    return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
  }
};

// A record an entry points at, as the pass over the file found it.
struct Pointed {
  std::vector<size_t> entries;  // pointing at it, in key order
  std::string key;
  long repeats = -1;     // -1, or the earlier record with an equal key
  long indexed_by = -1;  // the entry that indexes it
};

constexpr size_t kUserBatch = 64;  // records a read

// Two passes: the records the entries point at first, so that the first
// record of every key an entry holds or meets is known; then the whole file,
// in batches. A key no entry holds or meets is held only to know whether a
// record is the first with it (the others are no fault: NAMEDEX refuses
// them), at most kUnindexedNamesHeld of them.
int check_users(const std::vector<IndexEntry>& entries, FILE* data, uint64_t data_size,
                const std::string& data_name, DataReport* rep, std::string* why) {
  // Where the records' names may hold password bytes (a file shifted by a
  // header), no key is shown: neither the records' nor the entries', which
  // NAMEDEX made from the same names.
  const bool hide_keys = ranges_touch(usr_password_places(data_size), kUsrName, kUsrName + kUsrNameSize);
  auto shown = [hide_keys](const std::string& key) { return hide_keys ? std::string(kHiddenText) : quoted(key); };
  auto entry_at = [&](size_t i) { return "entry " + std::to_string(i) + " " + shown(entries[i].key); };
  std::map<uint64_t, Pointed> pointed;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].item >= 0 && uint32_t(entries[i].item) % kUsrSize == 0)
      pointed[uint64_t(entries[i].item) / kUsrSize].entries.push_back(i);
  std::map<std::string, long, IndexOrder> first_with_key;  // -1 until a record has it
  for (const IndexEntry& e : entries) first_with_key.emplace(e.key, -1);
  uint8_t rec[kUsrSize];
  errno = 0;
  for (const auto& p : pointed) {
    if (p.first >= data_size / kUsrSize) break;
    if (dos_fseek(data, long(p.first * kUsrSize), SEEK_SET) != 0 || read_usr(data, rec) != 1)
      return read_failed(why);
    first_with_key.emplace(name_key(usr_name(rec)), -1);
  }
  if (dos_fseek(data, 0, SEEK_SET) != 0) return read_failed(why);

  std::set<std::string, IndexOrder> unindexed;
  DataReport missing;
  std::vector<uint8_t> batch(kUserBatch * kUsrSize);
  long r = 0;
  for (bool more = true; more;) {
    size_t got = 0;
    more = read_usrs(data, batch.data(), kUserBatch, &got) == 1;
    for (size_t k = 0; k < got; ++k, ++r) {
      std::string key = name_key(usr_name(&batch[k * kUsrSize]));
      long repeats = -1;
      auto known = first_with_key.find(key);
      if (known != first_with_key.end()) {
        if (known->second < 0)
          known->second = r;
        else
          repeats = known->second;
      } else if (unindexed.count(key)) {
        repeats = 0;  // some earlier record: enough for a record no entry points at
      } else if (unindexed.size() < kUnindexedNamesHeld) {
        unindexed.insert(key);
      } else {
        missing.count_exact = false;  // whether it is the first with its key is not known
        continue;
      }
      long indexed_by = -1;
      auto p = pointed.find(uint64_t(r));
      if (p != pointed.end()) {
        for (size_t i : p->second.entries)
          if (repeats < 0 && entries[i].key == key) {
            indexed_by = long(i);
            break;
          }
        p->second.key = key;
        p->second.repeats = repeats;
        p->second.indexed_by = indexed_by;
      }
      if (repeats < 0 && indexed_by < 0)
        missing.count_fault([&] {
          return "record " + std::to_string(r) + " " + shown(key) + " at " + std::to_string(uint64_t(r) * kUsrSize) +
                 " is missing from the index";
        });
    }
  }
  if (usr_status != kUsrEnd) return read_failed(why);
  rep->records = r;

  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& e = entries[i];
    const std::string at = entry_at(i) + " points at " + std::to_string(e.item);
    if (e.item < 0 || uint32_t(e.item) % kUsrSize != 0) {
      rep->add_fault(at + ", not the start of a record");
      continue;
    }
    const uint64_t n = uint64_t(e.item) / kUsrSize;
    if (n >= uint64_t(r)) {
      rep->add_fault(at + ", past the end of " + data_name + " (" + std::to_string(r) + " records)");
      continue;
    }
    const Pointed& p = pointed[n];
    if (p.repeats >= 0)
      rep->add_fault(at + ", record " + std::to_string(n) + ", which NAMEDEX refuses (its key " + shown(p.key) +
                     " repeats record " + std::to_string(p.repeats) + "'s)");
    else if (p.key != e.key)
      rep->add_fault(at + ", record " + std::to_string(n) + ", whose key is " + shown(p.key));
    else if (p.indexed_by != long(i))
      rep->add_fault(at + ", record " + std::to_string(n) + ", already indexed by entry " +
                     std::to_string(p.indexed_by));
  }
  rep->add_faults(missing);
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
