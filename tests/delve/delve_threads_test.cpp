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

TEST(DelveThreads, WithoutClosingThreadsTheRunIsTheSame) {
  ManyAreas b(kAreas);
  b.lay_out_lists();
  const RunResult normal = b.run({});
  ASSERT_EQ(normal.status, 0) << normal.err;
  const std::string lists = b.lists();
  ASSERT_EQ(lists, b.lists_after_a_run());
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
