// The board files DELVE only reads go by in order, an area at a time: a
// read that goes on from where the last one stopped makes no seek, so the
// calls a run makes on them do not grow with its areas.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testkit/op_trace.h"
#include "tests/delve/delve_board.h"

namespace {

TEST(DelveSeeks, TheAreaFilesAreReadOnWithoutASeekPerArea) {
  if (!op_trace_available()) GTEST_SKIP() << "no strace";
  ManyAreas b(40);
  b.lay_out_lists();
  std::map<std::string, uint64_t> seeks;
  const RunResult r = run_seek_traced(PROGRAM_DELVE, {}, b.options(), &seeks);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(b.lists(), b.lists_after_a_run());
  for (const char* name : {"SYS/SysFile.Dat", "SYS/filesbbs.adx"}) EXPECT_EQ(seeks[b.host(name)], 0u) << name;
}

}  // namespace
