// The walk over the file database, in-process: an area's entries in walk
// order as the lines of its FILES.BBS, and how a walk that would not end, or
// runs into the end of filesbbs.dat, ends its list; a long walk in bounded
// memory, and the same walk however many of its states it keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/le.h"
#include "delve/file_list.h"
#include "formats/file_db.h"
#include "testkit/bounded_run.h"
#include "testkit/filedb_builder.h"

namespace {

constexpr uint8_t F = kFdbFile;
const char* const kDatName = "C:\\SYS\\filesbbs.dat";

struct Walked {
  int status = kFdbOk;  // fdb_status after the walk; kFdbOk when it ended normally
  std::string list;     // FILES.BBS
  std::string console;
};

// A scratch file holding `bytes`, read from the start. A real file, not a
// memory stream: the walk seeks past the end of filesbbs.dat, as a file allows.
FILE* file_of(const std::string& bytes) {
  FILE* f = std::tmpfile();
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::rewind(f);
  return f;
}

// The area's walk as DELVE's list writer drives it (not in full mode): every
// entry through the writer, then the note on an early end.
Walked walk_area(FileDbBuilder& db, uint16_t number) {
  Walked w;
  FILE* adx = file_of(db.adx());
  FILE* dat = file_of(db.dat());
  FILE* list_file = std::tmpfile();
  ListFile list;
  list.fd = fileno(list_file);
  FdbArea rec;
  EXPECT_EQ(find_fdb_area(adx, number, &rec), 1);
  testing::internal::CaptureStdout();
  int walked = walk_fdb_area(dat, rec, false, [&list](const FdbEntry& e) { return write_list_entry(&list, e); });
  w.status = walked == 1 ? kFdbOk : fdb_status;
  if (walked != 1) report_walk_end(rec.area, kDatName);
  EXPECT_EQ(flush_list(&list), 1);
  std::fflush(stdout);
  w.console = testing::internal::GetCapturedStdout();
  std::rewind(list_file);
  char buf[4096];
  for (size_t got; (got = std::fread(buf, 1, sizeof buf, list_file)) > 0;) w.list.append(buf, got);
  std::fclose(list_file);
  std::fclose(dat);
  std::fclose(adx);
  return w;
}

uint32_t entry(FileDbBuilder& db, uint16_t area, const char* name) {
  return db.add(FdbEntryBuilder(area, name, F).description(name));
}

// Without walk flag 0x02: a run of area 1 ends at an entry of another area,
// and the walk goes on at the first continuation met.
void runs(FileDbBuilder& db, const std::vector<std::pair<const char*, const char*>>& links) {
  std::map<std::string, uint32_t> at;
  for (auto [area, name] : std::vector<std::pair<uint16_t, const char*>>{
           {1, "A1"}, {1, "A2"}, {2, "B1"}, {1, "A9"}, {1, "A10"}, {3, "C1"}, {1, "A11"}})
    at[name] = entry(db, area, name);
  for (auto [from, to] : links) db.link(at[from], at[to]);
  db.area(1, at["A1"]);
}

// With walk flag 0x02 a continuation is visited right after the entry that
// names it, with its own continuation, before the walk returns.
void follow_at_once(FileDbBuilder& db) {
  uint32_t a1 = entry(db, 1, "A1");
  entry(db, 1, "A2");
  entry(db, 1, "A3");
  entry(db, 2, "B1");
  uint32_t x1 = entry(db, 1, "X1");
  entry(db, 1, "X2");
  entry(db, 2, "B2");
  uint32_t y1 = entry(db, 1, "Y1");
  entry(db, 3, "C1");
  db.link(a1, x1);
  db.link(x1, y1);
  db.area(1, a1, kFdbWalkFollowAtOnce);
}

void end_of_file_pending(FileDbBuilder& db) {
  db.add(FdbEntryBuilder(9, "PAD.ZIP", F));
  uint32_t late = db.add(FdbEntryBuilder(1, "LATE.ZIP", F).description("never"));
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  db.add(FdbEntryBuilder(1, "A2.ZIP", F).description("two"));
  db.link(a1, late);
  db.area(1, a1);
}

// A1 names itself, a continuation back into the walk's own past: area 1's
// list ends once the walk stands where it stood before. Area 2 starts at B1.
void back_to_itself(FileDbBuilder& db, uint8_t walk_flags) {
  db.add(FdbEntryBuilder(9, "PAD.ZIP", F));  // offset 0 would mean no continuation
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  db.link(a1, a1);
  db.add(FdbEntryBuilder(2, "B1.ZIP", F).description("bee"));
  db.area(1, a1, walk_flags);
  db.area(2, a1 + 64 + 3);
}

// Runs: A1 names A3, which the run also reaches; B1 ends the run.
void jump_back_in_runs(FileDbBuilder& db) {
  db.add(FdbEntryBuilder(9, "PAD.ZIP", F));
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  db.add(FdbEntryBuilder(1, "A2.ZIP", F).description("two"));
  uint32_t a3 = db.add(FdbEntryBuilder(1, "A3.ZIP", F).description("three"));
  db.add(FdbEntryBuilder(2, "B1.ZIP", F).description("bee"));
  db.link(a1, a3);
  db.area(1, a1);
}

// Followed at once: A1 and A2 both name A5; after the second visit of A5 the
// walk returns to A3 and goes on to the run's end.
void jump_back_at_once(FileDbBuilder& db) {
  db.add(FdbEntryBuilder(9, "PAD.ZIP", F));
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  uint32_t a2 = db.add(FdbEntryBuilder(1, "A2.ZIP", F).description("two"));
  db.add(FdbEntryBuilder(1, "A3.ZIP", F).description("three"));
  db.add(FdbEntryBuilder(2, "B1.ZIP", F).description("bee"));
  uint32_t a5 = db.add(FdbEntryBuilder(1, "A5.ZIP", F).description("five"));
  db.add(FdbEntryBuilder(3, "C1.ZIP", F).description("sea"));
  db.link(a1, a5);
  db.link(a2, a5);
  db.area(1, a1, kFdbWalkFollowAtOnce);
}

// Continuations that each lead a little further back, to entries not read
// yet: every run crosses the whole area again, finite but quadratic.
void going_round(FileDbBuilder& db) {
  db.add(FdbEntryBuilder(9, "PAD", F));
  std::vector<uint32_t> p;
  for (int i = 1; i <= 10; ++i) p.push_back(db.add(FdbEntryBuilder(1, "P" + std::to_string(i), F)));
  for (int i = 1; i <= 10; ++i) db.add(FdbEntryBuilder(1, "M" + std::to_string(i), F));
  db.add(FdbEntryBuilder(2, "B", F));
  for (int i = 1; i < 10; ++i) db.link(p[i], p[i - 1]);
  db.area(1, p[9]);
}

// The whole walk going round would give: run k starts at P(10-k) and goes on
// to M10.
std::string going_round_walk() {
  auto line = [](const std::string& name) {
    return name + std::string(13 - name.size(), ' ') + "    ** No Description **\r\n";
  };
  std::string walk;
  for (int k = 0; k < 10; ++k) {
    for (int i = 10 - k; i <= 10; ++i) walk += line("P" + std::to_string(i));
    for (int i = 1; i <= 10; ++i) walk += line("M" + std::to_string(i));
  }
  return walk;
}

void text_past_the_end(FileDbBuilder& db) {
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one"));
  uint32_t a2 = db.add(FdbEntryBuilder(1, "A2.ZIP", F).description("two"));
  put_le16(reinterpret_cast<uint8_t*>(&db.dat()[a2 + kFdbEntryDescLen]), 60000);
  db.area(1, a1);
}

// Texts not shown may run past the end: the walk just ends there.
void skipped_text_past_the_end(FileDbBuilder& db) {
  uint32_t a1 = db.add(FdbEntryBuilder(1, "A1.ZIP", F).description("one").other_text("xy"));
  db.dat().pop_back();
  db.area(1, a1);
}

struct WalkCase {
  const char* name;
  std::function<void(FileDbBuilder&)> build;
  uint16_t area;
  int status;                 // fdb_status at the end: kFdbOk, or the cause of an early end
  std::string list;           // FILES.BBS, whole or (list_is_prefix) a prefix it stops short of
  bool list_is_prefix;
  const char* console;        // the whole console, when the case shows it (nullptr: not checked)
  const char* console_has;    // a part the console holds (nullptr: none)
  const char* console_lacks;  // a part the console must not hold (nullptr: none)
};

const char* const kCycleNote =
    "\nArea 1: a continuation leads back to the entry at offset 64 of "
    "`C:\\SYS\\filesbbs.dat'; the list ends there\n";

TEST(DelveWalk, EntriesInWalkOrderAndTheWalksEnd) {
  const std::string back_once_console = std::string("A1.ZIP         one\n") + kCycleNote;
  const std::string back_twice_console = std::string("A1.ZIP         one\nA1.ZIP         one\n") + kCycleNote;
  const std::string cut_short_console =
      "A1.ZIP         one\n"
      "\nArea 1: the entry at offset 67 of `C:\\SYS\\filesbbs.dat' is cut short; the list ends there\n";
  const WalkCase cases[] = {
      {"continuation of the run's last entry (A2 to A9)", [](FileDbBuilder& db) { runs(db, {{"A2", "A9"}}); },
       1, kFdbOk, "A1             A1\r\nA2             A2\r\nA9             A9\r\nA10            A10\r\n", false,
       nullptr, nullptr, nullptr},
      {"two continuations in one run: the first met counts",
       [](FileDbBuilder& db) { runs(db, {{"A1", "A9"}, {"A2", "A11"}}); }, 1, kFdbOk,
       "A1             A1\r\nA2             A2\r\nA9             A9\r\nA10            A10\r\n", false, nullptr,
       nullptr, nullptr},
      {"followed at once, jumps and returns", follow_at_once, 1, kFdbOk,
       "A1             A1\r\nX1             X1\r\nY1             Y1\r\n"
       "A2             A2\r\nA3             A3\r\n",
       false, nullptr, nullptr, nullptr},
      {"end of file with a continuation pending", end_of_file_pending, 1, kFdbOk,
       "A1.ZIP         one\r\nA2.ZIP         two\r\n", false, nullptr, nullptr, nullptr},
      {"continuation back to an entry read", [](FileDbBuilder& db) { back_to_itself(db, 0); }, 1, kFdbCycle,
       "A1.ZIP         one\r\n", false, back_once_console.c_str(), nullptr, nullptr},
      {"the area after it", [](FileDbBuilder& db) { back_to_itself(db, 0); }, 2, kFdbOk,
       "B1.ZIP         bee\r\n", false, "B1.ZIP         bee\n", nullptr, nullptr},
      {"followed at once back to itself: visited twice first",
       [](FileDbBuilder& db) { back_to_itself(db, kFdbWalkFollowAtOnce); }, 1, kFdbCycle,
       "A1.ZIP         one\r\nA1.ZIP         one\r\n", false, back_twice_console.c_str(), nullptr, nullptr},
      {"the area after it, followed at once",
       [](FileDbBuilder& db) { back_to_itself(db, kFdbWalkFollowAtOnce); }, 2, kFdbOk,
       "B1.ZIP         bee\r\n", false, "B1.ZIP         bee\n", nullptr, nullptr},
      {"jump back in runs, followed to the walk's end", jump_back_in_runs, 1, kFdbOk,
       "A1.ZIP         one\r\nA2.ZIP         two\r\nA3.ZIP         three\r\nA3.ZIP         three\r\n", false,
       nullptr, nullptr, "leads back"},
      {"jump back followed at once, to the walk's end", jump_back_at_once, 1, kFdbOk,
       "A1.ZIP         one\r\nA5.ZIP         five\r\nA2.ZIP         two\r\nA5.ZIP         five\r\n"
       "A3.ZIP         three\r\n",
       false, nullptr, nullptr, "leads back"},
      {"going round through new continuations is stopped", going_round, 1, kFdbRounds, going_round_walk(),
       true, nullptr, "\nArea 1: the walk goes round through `C:\\SYS\\filesbbs.dat' (at offset ", nullptr},
      {"text running past the end", text_past_the_end, 1, kFdbCutShort, "A1.ZIP         one\r\n", false,
       cut_short_console.c_str(), nullptr, nullptr},
      {"skipped text past the end ends the walk quietly", skipped_text_past_the_end, 1, kFdbOk,
       "A1.ZIP         one\r\n", false, "A1.ZIP         one\n", nullptr, nullptr},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    FileDbBuilder db;
    c.build(db);
    Walked w = walk_area(db, c.area);
    EXPECT_EQ(w.status, c.status);
    if (c.list_is_prefix) {
      ASSERT_LT(w.list.size(), c.list.size());
      EXPECT_EQ(c.list.compare(0, w.list.size(), w.list), 0);
    } else {
      EXPECT_EQ(w.list, c.list);
    }
    if (c.console) {
      EXPECT_EQ(w.console, c.console);
    }
    if (c.console_has) {
      EXPECT_NE(w.console.find(c.console_has), std::string::npos);
    }
    if (c.console_lacks) {
      EXPECT_EQ(w.console.find(c.console_lacks), std::string::npos) << w.console;
    }
  }
}

// Every entry the walk hands over (its offset), then how it ended.
std::string visits(FILE* dat, const FdbArea& area, uint64_t states_kept) {
  std::string out;
  const int walked = walk_fdb_area(
      dat, area, true, [&out](const FdbEntry& e) { return out += std::to_string(e.offset) + " ", 1; }, states_kept);
  return out + (walked == 1 ? "end" : "stop " + std::to_string(fdb_status) + " at " + std::to_string(fdb_status_offset));
}

// A state come round again is found where it comes round, whether the walk
// keeps the states it was in or looks ahead for it: every walk of the table
// above, and cycles that begin before and after the states kept.
TEST(DelveWalk, TheSameWalkHoweverManyStatesAreKept) {
  const std::vector<std::pair<std::function<void(FileDbBuilder&)>, uint16_t>> builds = {
      {[](FileDbBuilder& db) { runs(db, {{"A2", "A9"}}); }, 1},
      {[](FileDbBuilder& db) { runs(db, {{"A1", "A9"}, {"A2", "A11"}, {"A10", "A1"}}); }, 1},
      {follow_at_once, 1},
      {end_of_file_pending, 1},
      {[](FileDbBuilder& db) { back_to_itself(db, 0); }, 1},
      {[](FileDbBuilder& db) { back_to_itself(db, kFdbWalkFollowAtOnce); }, 1},
      {jump_back_in_runs, 1},
      {jump_back_at_once, 1},
      {going_round, 1},
      {text_past_the_end, 1},
      {skipped_text_past_the_end, 1},
      // A run of nine whose fifth entry leads back to the third, and one
      // followed at once whose continuations lead round through four.
      {[](FileDbBuilder& db) {
         db.add(FdbEntryBuilder(9, "PAD", F));
         std::vector<uint32_t> at;
         for (int i = 1; i <= 9; ++i) at.push_back(entry(db, 1, ("R" + std::to_string(i)).c_str()));
         entry(db, 2, "B");
         db.link(at[4], at[2]);
         db.area(1, at[0]);
       },
       1},
      {[](FileDbBuilder& db) {
         db.add(FdbEntryBuilder(9, "PAD", F));
         std::vector<uint32_t> at;
         for (int i = 1; i <= 6; ++i) at.push_back(entry(db, i % 2 ? 1 : 3, ("F" + std::to_string(i)).c_str()));
         db.link(at[0], at[2]);
         db.link(at[2], at[4]);
         db.link(at[4], at[2]);
         db.area(1, at[0], kFdbWalkFollowAtOnce);
       },
       1},
  };
  auto same_walks = [](const std::string& adx_bytes, const std::string& dat_bytes) {
    FILE* adx = file_of(adx_bytes);
    FILE* dat = file_of(dat_bytes);
    FdbArea area;
    while (read_fdb_area(adx, &area) == 1) {
      const std::string kept = visits(dat, area, kFdbStatesKept);
      for (uint64_t n : {0, 1, 2, 3, 5, 8, 13})
        EXPECT_EQ(visits(dat, area, n), kept) << "area " << area.area << ", keeping " << n;
    }
    std::fclose(dat);
    std::fclose(adx);
  };
  for (size_t b = 0; b < builds.size(); ++b) {
    SCOPED_TRACE("walk " + std::to_string(b));
    FileDbBuilder db;
    builds[b].first(db);
    same_walks(db.adx(), db.dat());
  }
  // The saved inputs of the walk's fuzz target: u8 flags, u8 count of area
  // records (modulo 8), the area records, filesbbs.dat. One comes round
  // after more steps than its tortoise waits for, close to the step bound.
  const std::string saved = std::string(SOURCE_DIR) + "/fuzz/regressions/file_db/";
  for (const char* name : {"lookahead-past-the-round-limit"}) {
    SCOPED_TRACE(name);
    FILE* f = std::fopen((saved + name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, got);
    std::fclose(f);
    ASSERT_GE(bytes.size(), 2u);
    const size_t adx = std::min(bytes.size() - 2, size_t(uint8_t(bytes[1]) % 8) * kFdbAreaSize);
    same_walks(bytes.substr(2, adx), bytes.substr(2 + adx));
  }
}

// A walk of millions of entries through a sparse filesbbs.dat of zeros
// (area 0, no texts) ends as it would with every state kept, in a child
// under a memory cap far below what keeping every state takes.
TEST(DelveWalk, ALongWalkInBoundedMemory) {
  // Under AddressSanitizer, which runs without the cap, a walk just long
  // enough to pass the states kept.
  const uint64_t kEntries = kMemoryCapWorks ? 2500000 : 4 * kFdbStatesKept;
  constexpr size_t kCap = size_t(128) << 20;
  const uint64_t late = 64 * (kFdbStatesKept + 10);  // a cycle that begins past the states kept
  struct Case {
    const char* what;
    uint32_t first_entry, loop_from, loop_to;  // loop_from names loop_to; 0: none
    std::string end;                           // entries handed over, then how the walk ended
  } cases[] = {
      {"to the end of the file", 0, 0, 0, std::to_string(kEntries) + " end"},
      {"back to its first entry", 64, 64, 64,
       std::to_string(kEntries - 2) + " stop " + std::to_string(kFdbCycle) + " at 64"},
      {"round from an entry past the states kept", 64, uint32_t(late), uint32_t(late),
       std::to_string(kEntries - 2) + " stop " + std::to_string(kFdbCycle) + " at " + std::to_string(late)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* dat = std::tmpfile();
    ASSERT_EQ(ftruncate(fileno(dat), off_t(kEntries * kFdbEntryFixedSize)), 0);
    uint8_t fixed[kFdbEntryFixedSize] = {};
    if (c.loop_from) {
      put_le32(fixed + kFdbEntryNext, c.loop_to);
      ASSERT_EQ(pwrite(fileno(dat), fixed, sizeof fixed, c.loop_from), off_t(sizeof fixed));
      put_le32(fixed + kFdbEntryNext, 0);
      put_le16(fixed + kFdbEntryArea, 1);  // the last entry ends the run
      ASSERT_EQ(pwrite(fileno(dat), fixed, sizeof fixed, off_t((kEntries - 1) * kFdbEntryFixedSize)),
                off_t(sizeof fixed));
    }
    FdbArea area;
    area.first_entry = c.first_entry;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const int status = run_capped(
        [&] {
          uint64_t count = 0;
          const int walked = walk_fdb_area(dat, area, false, [&count](const FdbEntry&) { return ++count, 1; });
          const std::string end = std::to_string(count) + (walked == 1 ? " end" : " stop " +
                                  std::to_string(fdb_status) + " at " + std::to_string(fdb_status_offset));
          return write(pipe_fds[1], end.data(), end.size()) == ssize_t(end.size()) ? 0 : 1;
        },
        kCap);
    close(pipe_fds[1]);
    char buf[128];
    const ssize_t got = read(pipe_fds[0], buf, sizeof buf);
    close(pipe_fds[0]);
    std::fclose(dat);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(buf, size_t(got > 0 ? got : 0)), c.end);
  }
}

}  // namespace
