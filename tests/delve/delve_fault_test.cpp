// DELVE under failing file operations (the fault hook fails the k-th one):
// the old list is never lost, and a failed write of FILES.BBS is an
// abnormal end, never a success, that leaves the old list in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tests/delve/delve_board.h"
#include "testkit/op_trace.h"

namespace {

bool contains_text(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(DelveFaults, EveryFailedOperationKeepsTheOldList) {
  DelveBoard b;
  b.area(1, "C:\\FILES\\UP\\");
  uint32_t first = b.db.add(FdbEntryBuilder(1, "ONE.ZIP", kFdbFile).description("first"));
  b.db.add(FdbEntryBuilder(1, "TWO.ZIP", kFdbFile).description("second"));
  b.db.area(1, first);
  b.write();
  const std::string old_list = "OLD.ZIP        old\r\n";
  const std::string new_list = "ONE.ZIP        first\r\nTWO.ZIP        second\r\n";
  const std::string bbs = b.host("FILES/UP/FILES.BBS"), bak = b.host("FILES/UP/FILES.BAK");
  const std::string mark = b.host("fault-fired");

  std::set<std::string> abnormal_ends;
  int k = 1;
  for (;; ++k) {
    ASSERT_LT(k, 500) << "the fault never stopped firing";
    // Made anew: a stopped run may leave FILES.BAK a second name of FILES.BBS.
    std::remove(bbs.c_str());
    std::remove(bak.c_str());
    write_file(bbs, old_list);
    write_file(bak, "older\r\n");
    std::remove(mark.c_str());
    RunResult r = b.run_program_as(PROGRAM_DELVE_FAULTY, {"1"},
                                   {{"WREN_FAULT_AT", std::to_string(k)}, {"WREN_FAULT_MARK", mark}});
    if (!file_exists(mark)) {  // the run ended before the k-th operation
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(read_file(bbs), new_list);
      EXPECT_EQ(read_file(bak), old_list);
      break;
    }
    ASSERT_TRUE(r.status == 0 || r.status == 3) << "k=" << k << " status " << r.status;
    EXPECT_TRUE(read_file(bbs) == old_list || read_file(bak) == old_list) << "k=" << k;
    // Every failure names the file and the reason on the error stream (a
    // parameter file that cannot be read just ends the run), and the run
    // ends saying that area 1 failed. A run that ends with 0 did it all.
    if (r.status == 3) {
      EXPECT_TRUE(contains_text(r.err, "delve: " + b.host(""))) << "k=" << k << " " << r.err;
    }
    if (r.status == 3 && r.out.find("sys files path") != std::string::npos) {
      std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
      abnormal_ends.insert(last.substr(0, last.find(' ')));
      const std::string summary = "delve: areas done: none; failed: 1\n";
      EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), summary.size())), summary) << "k=" << k;
    }
    if (r.status == 0) {
      EXPECT_EQ(r.err, "") << "k=" << k;
      EXPECT_EQ(read_file(bbs), new_list) << "k=" << k;
    }
    // A failed write of the new list is an abnormal end; the old list is
    // still FILES.BBS, no temporary file stays, and FILES.BAK is the old
    // list or the older one.
    if (r.out.find("cannot write `C:\\FILES\\UP\\FILES.BBS'\n") != std::string::npos) {
      EXPECT_EQ(r.status, 3) << "k=" << k;
      EXPECT_EQ(read_file(bbs), old_list) << "k=" << k;
      EXPECT_TRUE(read_file(bak) == old_list || read_file(bak) == "older\r\n") << "k=" << k;
    }
  }
  EXPECT_GT(k, 10);
  for (const char* start : {"Unable", "cannot"}) EXPECT_TRUE(abnormal_ends.count(start)) << start;
}

// With an old list, its copy to FILES.BAK can fail; without one, the
// removal of an older FILES.BAK.
TEST(DelveFaults, EachStepOfTheRotationReportsItsName) {
  DelveBoard b;
  b.area(1, "C:\\FILES\\UP\\");
  b.db.area(1, b.db.add(FdbEntryBuilder(1, "ONE.ZIP", kFdbFile).description("first")));
  b.write();
  const std::string mark = b.host("fault-fired");
  std::set<std::string> seen;
  for (int k = 2; k < 1000; ++k) {
    const bool old_list = k % 2 == 0;
    std::remove(b.host("FILES/UP/FILES.BBS").c_str());
    if (old_list) write_file(b.host("FILES/UP/FILES.BBS"), "old\r\n");
    write_file(b.host("FILES/UP/FILES.BAK"), "older\r\n");
    std::remove(mark.c_str());
    RunResult r = b.run_program_as(PROGRAM_DELVE_FAULTY, {"1"},
                                   {{"WREN_FAULT_AT", std::to_string(k / 2)}, {"WREN_FAULT_MARK", mark}});
    if (!file_exists(mark)) break;
    for (const char* m : {"cannot delete `C:\\FILES\\UP\\FILES.BAK'\n",
                          "cannot rename `C:\\FILES\\UP\\FILES.BBS' to `C:\\FILES\\UP\\FILES.BAK'\n",
                          "Unable to open `C:\\FILES\\UP\\FILES.BBS'\n",
                          "cannot write `C:\\FILES\\UP\\FILES.BBS'\n"})
      if (r.out.size() >= std::strlen(m) && r.out.compare(r.out.size() - std::strlen(m), std::string::npos, m) == 0) {
        EXPECT_EQ(r.status, 3) << m;
        seen.insert(m);
      }
  }
  EXPECT_EQ(seen.size(), 4u);
}

// Two areas committed together: UP with FILES.BBS and an older FILES.BAK,
// GAMES with a FILES.BAK alone.
struct CommitBoard : DelveBoard {
  CommitBoard() {
    area(1, "C:\\FILES\\UP\\");
    area(2, "C:\\FILES\\GAMES\\");
    one_file(1, "ONE.ZIP", "first");
    one_file(2, "G.ZIP", "game");
    write();
  }
  void lay_out_lists() const {
    for (const char* name : {"FILES/UP/FILES.BBS", "FILES/UP/FILES.BAK", "FILES/GAMES/FILES.BBS", "FILES/GAMES/FILES.BAK"})
      std::remove(host(name).c_str());
    write_file(host("FILES/UP/FILES.BBS"), "old list\r\n");
    write_file(host("FILES/UP/FILES.BAK"), "older list\r\n");
    write_file(host("FILES/GAMES/FILES.BAK"), "older games\r\n");
  }
};

// Every sync of a commit is checked: a failed first one is settled file by
// file; after a failed second one (the backups' new names) no list is
// renamed; after a failed third one (the lists' new names) no older
// FILES.BAK goes. Each failure is reported and fails the run.
TEST(DelveFaults, EverySyncIsChecked) {
  CommitBoard b;
  const std::string up = b.host("FILES/UP/"), games = b.host("FILES/GAMES/"), mark = b.host("fault-fired");
  std::set<std::string> seen;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 500) << "the fault never stopped firing";
    SCOPED_TRACE("k=" + std::to_string(k));
    b.lay_out_lists();
    std::remove(mark.c_str());
    RunResult r = b.run_program_as(PROGRAM_DELVE_FAULTY, {"1", "2"},
                                   {{"WREN_FAULT_AT", std::to_string(k)}, {"WREN_FAULT_MARK", mark}});
    if (!file_exists(mark)) break;
    if (read_file(mark) != "sync") continue;
    if (contains_text(r.out, "cannot sync `C:\\FILES\\UP\\FILES.BAK'\n")) {
      seen.insert("backups");
      EXPECT_EQ(read_file(up + "FILES.BBS"), "old list\r\n");
      EXPECT_EQ(read_file(up + "FILES.BAK"), "old list\r\n");
    } else if (contains_text(r.out, "cannot sync `C:\\FILES\\UP\\FILES.BBS'\n")) {
      seen.insert("lists");
      EXPECT_TRUE(contains_text(r.out, "cannot sync `C:\\FILES\\GAMES\\FILES.BBS'\n")) << r.out;
      EXPECT_EQ(read_file(games + "FILES.BAK"), "older games\r\n");
    } else {
      seen.insert("settled");
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_EQ(r.err.rfind("Input/output error\n", 0), 0u) << r.err;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"backups", "lists", "settled"}));
}

// The order in which a run makes its lists durable, as the kernel sees it
// (what a power cut would leave): the new lists' bytes are synced before
// any rename; every backup's new name is synced before its list is renamed
// over; and an older FILES.BAK goes only once the new FILES.BBS's name is
// synced.
TEST(DelveFaults, ListsAreMadeDurableInOrder) {
  if (!op_trace_available()) GTEST_SKIP() << "no strace";
  CommitBoard b;
  b.lay_out_lists();
  std::vector<FileOp> ops;
  // The leak checker of a sanitizer build cannot run under a tracer.
  RunResult r = run_traced(PROGRAM_DELVE, {"1", "2"}, b.options(), &ops);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto ends = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  const auto at = [&](OpKind kind, const std::string& tail) {
    for (size_t i = 0; i < ops.size(); ++i)
      if (ops[i].kind == kind && ends(kind == kOpRename ? ops[i].to : ops[i].path, tail)) return long(i);
    return -1L;
  };
  const auto synced_between = [&](long from, long to) {
    for (long i = from + 1; i < to; ++i)
      if (ops[size_t(i)].kind == kOpSyncfs) return true;
    return false;
  };
  const long written = std::max(at(kOpWrite, "FILES/UP/FILES.BBS.tmp"), at(kOpWrite, "FILES/GAMES/FILES.BBS.tmp"));
  const long backup = at(kOpRename, "FILES/UP/FILES.BAK");
  const long up = at(kOpRename, "FILES/UP/FILES.BBS"), games = at(kOpRename, "FILES/GAMES/FILES.BBS");
  const long older = at(kOpUnlink, "FILES/GAMES/FILES.BAK");
  ASSERT_TRUE(written >= 0 && backup >= 0 && up >= 0 && games >= 0 && older >= 0);
  EXPECT_TRUE(synced_between(written, std::min({backup, up, games})));
  EXPECT_TRUE(synced_between(backup, up));
  EXPECT_TRUE(synced_between(std::max(up, games), older));
}

}  // namespace
