// DELVE commits the lists of every area of a run together: three waits for
// the disk (syncfs) whatever the number of areas, within the process's
// limit of open files (its soft limit raised to the hard one). Under a
// limit too low for that it commits them in batches, and the run prints
// and leaves byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/op_trace.h"
#include "tests/delve/delve_board.h"

namespace {

// More areas than the 1,024 a batch once held.
constexpr int kAreas = 1100;

TEST(DelveBatch, OneCommitForEveryAreaUnlessTheOpenFilesRunOut) {
  if (!op_trace_available()) GTEST_SKIP() << "no strace";
  if (std::string(PRLIMIT_COMMAND).empty()) GTEST_SKIP() << "no prlimit";
  ManyAreas b(kAreas);
  struct Case {
    const char* name;
    const char* limit;  // prlimit's
    bool one_commit;
  };
  const Case cases[] = {
      {"a soft limit below what the areas need, a hard one above", "--nofile=1024:4096", true},
      {"a hard limit that holds the areas once their older backups go", "--nofile=1024:3000", true},
      {"a hard limit below what the areas need", "--nofile=200", false},
  };
  std::string out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.lay_out_lists();
    std::vector<FileOp> ops;
    const RunResult r = run_traced(PRLIMIT_COMMAND, {c.limit, "--", PROGRAM_DELVE}, b.options(), &ops);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (out.empty()) out = r.out;
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(b.lists(), b.lists_after_a_run());
    size_t syncs = 0;
    for (const FileOp& op : ops) syncs += op.kind == kOpSyncfs;
    if (c.one_commit) {
      EXPECT_EQ(syncs, 3u);
    } else {
      EXPECT_GT(syncs, 3u);
      EXPECT_EQ(syncs % 3, 0u) << "three for each batch";
    }
  }
}

}  // namespace
