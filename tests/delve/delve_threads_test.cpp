// DELVE when the threads that close the replaced FILES.BAKs cannot be had
// (the fault hook fails every thread start from the k-th on): the closes
// left over run on the main thread, and the run prints and leaves byte for
// byte what a run with its threads does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/delve/delve_board.h"

namespace {

// 70 areas, each with a FILES.BBS to back up over an older FILES.BAK: a
// commit closes 70 replaced files, on four threads when it can.
constexpr int kAreas = 70;

std::string area_dir(int n) { return "FILES/A" + std::to_string(n) + "/"; }

struct ManyAreas : DelveBoard {
  ManyAreas() {
    for (int n = 1; n <= kAreas; ++n) {
      area(uint16_t(n), "C:\\FILES\\A" + std::to_string(n) + "\\");
      one_file(uint16_t(n), "F.ZIP", ("file of area " + std::to_string(n)).c_str());
      make_dirs(host(area_dir(n)));
    }
    write();
  }
  void lay_out_lists() const {
    for (int n = 1; n <= kAreas; ++n) {
      write_file(host(area_dir(n) + "FILES.BBS"), "old list " + std::to_string(n) + "\r\n");
      write_file(host(area_dir(n) + "FILES.BAK"), "older list " + std::to_string(n) + "\r\n");
    }
  }
  // Every area's FILES.BBS and FILES.BAK, one after another.
  std::string lists() const {
    std::string all;
    for (int n = 1; n <= kAreas; ++n)
      all += read_file(host(area_dir(n) + "FILES.BBS")) + "|" + read_file(host(area_dir(n) + "FILES.BAK")) + "\n";
    return all;
  }
};

TEST(DelveThreads, WithoutClosingThreadsTheRunIsTheSame) {
  ManyAreas b;
  b.lay_out_lists();
  const RunResult normal = b.run({});
  ASSERT_EQ(normal.status, 0) << normal.err;
  const std::string lists = b.lists();
  ASSERT_NE(lists.find("F.ZIP"), std::string::npos);
  const std::string mark = b.host("fault-fired");
  for (const char* from : {"1", "2"}) {  // no thread; one thread, then none
    SCOPED_TRACE(std::string("threads fail from start ") + from);
    b.lay_out_lists();
    std::remove(mark.c_str());
    const RunResult alone =
        b.run_program_as(PROGRAM_DELVE_FAULTY, {}, {{"WREN_FAULT_THREAD_AT", from}, {"WREN_FAULT_MARK", mark}});
    EXPECT_EQ(read_file(mark), "thread");
    EXPECT_EQ(alone.status, normal.status);
    EXPECT_EQ(alone.out, normal.out);
    EXPECT_EQ(alone.err, normal.err);
    EXPECT_EQ(b.lists(), lists);
  }
}

}  // namespace
