// The board's indexes: NAME.FDX, NUMBER.FDX and NAME.MDX over the area
// files, user.ndx over the user file. Each passes the index library's tree
// check and is compared with its data file by the cross-check cbtcheck
// --data runs (formats/index_data.h): on the area files as read, and for
// user.ndx in the one pass over the user file (users.cpp).
#include <cerrno>

#include "CBT/cbcheck.h"
#include "CBT/cbentries.h"
#include "CBT/cbtree.h"
#include "formats/index_data.h"
#include "platform/dos_file.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

namespace {

int compare_keys(const uint8_t* a, int la, const uint8_t* b, int lb) { return cbkeycmp(a, la, b, lb); }

// The line of an index compared with its data file.
void report_compared(Check* c, const DataReport& rep, const std::string& repair, long entries,
                     const char* data_name, const char* unit) {
  for (const std::string& fault : rep.faults) c->fault(fault, repair);
  c->fault_count = rep.fault_count;
  c->count_exact = rep.count_exact;
  c->detail = "in step with " + std::string(data_name) + ": " + std::to_string(entries) + " entries, " +
              std::to_string(rep.records) + unit;
}

// The data an index is compared with: a file held in memory, or (nullptr)
// the user file.
struct IndexData {
  const ReadBoardFile* held = nullptr;  // the area file, or nullptr for USER.DAT
  const char* name;
};

void check_index(Board* b, Report* report, const char* name, DataKind kind, const IndexData& data) {
  Check& c = report->add(name);
  if (b->system_dir.empty()) return c.not_done(b->system_why);
  const bool users = kind == kDataUsers;
  const std::string repair = users ? repair_namedex(b->system_dir) : repair_recompile(b->repair_word);
  ReadBoardFile f = read_board_file(b->system_dir + name);
  c.file = f.path;
  if (!f.read) {
    if (f.missing) return c.fault("the file is missing", repair);
    return c.not_done(f.why);
  }
  cbkeyfold(users ? CB_FOLD_UPPER : CB_FOLD_LOWER);
  TreeStats stats;
  TreeCheckOptions options;
  options.zero_gaps = false;
  const std::string tree_fault = check_tree_bytes(f.bytes, compare_keys, &stats, options);
  if (!stats.control_ok) return c.fault("not an index: " + tree_fault, repair);
  if (!tree_fault.empty()) return c.fault(tree_fault, repair);
  std::vector<IndexEntry> entries;
  std::string why;
  uint64_t stopped_at = 0;
  if (index_entries_bytes(f.bytes, &entries, &why, &stopped_at) != 1) return c.fault(why, repair);

  if (users) {  // compared in the one pass over the user file
    b->user_index = &c;
    b->user_entries = std::move(entries);
    b->user_index_entries = stats.entries;
    return;
  }
  if (!data.held->read) return c.not_done(data.held->path + ": " + data.held->why);
  FILE* stream = bytes_stream(data.held->bytes);
  if (!stream) return c.not_done(dos_strerror(ENOMEM));
  DataReport rep;
  const int compared =
      check_against_data(kind, entries, stream, data.held->bytes.size(), data.held->path, &rep, &why);
  std::fclose(stream);
  if (compared != 1) return c.not_done(data.held->path + ": " + why);
  report_compared(&c, rep, repair, stats.entries, data.name, " areas");
}

}  // namespace

void user_index_compared(Board* b, const DataReport* rep, const std::string& why) {
  Check* c = b->user_index;
  if (!c) return;
  b->user_index = nullptr;
  std::vector<IndexEntry>().swap(b->user_entries);
  if (!rep) return c->not_done(why);
  report_compared(c, *rep, repair_namedex(b->system_dir), b->user_index_entries, "USER.DAT", " records");
}

void check_indexes(Board* b, Report* report) {
  if (!b->prm_loaded) return;
  if (b->prm.u8(kPrmVersion) == kPrmVersion18) {  // version 17 keeps no area indexes
    check_index(b, report, "NAME.FDX", kDataFileNames, {&b->sysfile, "SysFile.Dat"});
    check_index(b, report, "NUMBER.FDX", kDataAreaNumbers, {&b->sysfile, "SysFile.Dat"});
    check_index(b, report, "NAME.MDX", kDataMessageNames, {&b->sysmsg, "SysMsg.Dat"});
  }
  check_index(b, report, "user.ndx", kDataUsers, {nullptr, "USER.DAT"});
}
