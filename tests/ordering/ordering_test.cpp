// A power cut may come between any two system calls. So each writing
// program, on the sample board:
//   - renames a temporary file over its final name only after the bytes it
//     wrote there are on the disk (fsync of that file, or syncfs), and
//     forces the directory (or the file system) after the rename;
//   - removes no list, backup or data file before the file that succeeds
//     it is in place and durable;
//   - MARKSEED renames an LREAD.DAT into place only after the user file
//     holding the caller_ids it names is on the disk.
#include <gtest/gtest.h>

#include "tests/faults/board_copy.h"
#include "testkit/op_trace.h"

namespace {

bool ends_with_name(const std::string& path, const std::string& name) {
  return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
         path[path.size() - name.size() - 1] == '/';
}

std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A sync that covers `path` (its own fsync, or one of the whole file system)
// among ops [from, to).
bool synced_between(const std::vector<FileOp>& ops, size_t from, size_t to, const std::string& path) {
  for (size_t i = from; i < to; ++i)
    if (ops[i].kind == kOpSyncfs || (ops[i].kind == kOpFsync && ops[i].path == path)) return true;
  return false;
}

std::string describe(const FileOp& op) {
  const char* const names[] = {"write", "fsync", "syncfs", "rename", "unlink", "link"};
  return std::string(names[op.kind]) + " " + op.path + (op.to.empty() ? "" : " -> " + op.to);
}

void expect_durable_order(const std::vector<FileOp>& ops) {
  for (size_t i = 0; i < ops.size(); ++i) {
    const FileOp& op = ops[i];
    if (op.kind == kOpRename) {
      size_t last_write = ops.size();
      for (size_t w = 0; w < i; ++w)
        if (ops[w].kind == kOpWrite && ops[w].path == op.path) last_write = w;
      if (last_write < ops.size()) {
        EXPECT_TRUE(synced_between(ops, last_write + 1, i, op.path)) << describe(op) << " before its bytes are synced";
      }
      EXPECT_TRUE(synced_between(ops, i + 1, ops.size(), dir_of(op.to))) << describe(op) << " never made durable";
    }
    if (op.kind == kOpUnlink && op.path.size() > 4 && op.path.compare(op.path.size() - 4, 4, ".tmp") != 0) {
      // A final or backup name goes only once a renamed successor in its
      // directory is durable.
      bool successor = false;
      for (size_t j = 0; j < i && !successor; ++j)
        successor = ops[j].kind == kOpRename && dir_of(ops[j].to) == dir_of(op.path) &&
                    synced_between(ops, j + 1, i, dir_of(op.path));
      EXPECT_TRUE(successor) << describe(op) << " before its successor is durable";
    }
  }
}

struct Writer {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  const char* cwd;
  int ok;
};

void lay_out(const std::string& root) {
  copy_sample_board(root);
  for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(root + "/" + dir);
  write_file(root + "/MSGS/NETMAIL/LREAD.DAT", "an earlier run's entries");
  write_file(root + "/SYS/user.ndx", "an earlier index");
}

std::vector<FileOp> traced_run(const Writer& w, const std::string& root) {
  std::vector<FileOp> ops;
  RunOptions options{root + "/" + w.cwd, {{"WREN_DRIVE_C", root}, {"WREN", "C:\\BBS"}, {"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false};
  RunResult r = run_traced(w.path, w.args, options, &ops);
  EXPECT_EQ(r.status, w.ok) << w.name << "\n" << r.out << r.err;
  return ops;
}

const Writer kWriters[] = {
    {"userfix", PROGRAM_USERFIX, {}, "SYS", 0},
    {"namedex", PROGRAM_NAMEDEX, {}, "SYS", 1},
    {"delve", PROGRAM_DELVE, {}, "", 0},
    {"markseed", PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"}, "", 0},
};

TEST(Ordering, EveryRenameFollowsItsSyncAndNothingGoesBeforeItsSuccessor) {
  if (!op_trace_available()) GTEST_SKIP() << "strace is not installed";
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempDir d;
    lay_out(d.path());
    std::vector<FileOp> ops = traced_run(w, d.path());
    size_t renames = 0;
    for (const FileOp& op : ops) renames += op.kind == kOpRename;
    EXPECT_GT(renames, 0u) << "nothing traced";
    expect_durable_order(ops);
    // A second run over its own output: FILES.BAK and friends rotate.
    expect_durable_order(traced_run(w, d.path()));
  }
  // An area whose only list is its backup keeps it until the new list is
  // durable.
  TempDir d;
  lay_out(d.path());
  std::rename((d / "FILES/UPLOADS/FILES.BBS").c_str(), (d / "FILES/UPLOADS/FILES.BAK").c_str());
  expect_durable_order(traced_run(kWriters[2], d.path()));
}

TEST(Ordering, MarkseedRenamesALastReadFileOnlyAfterTheUserFileIsSynced) {
  if (!op_trace_available()) GTEST_SKIP() << "strace is not installed";
  TempDir d;
  lay_out(d.path());
  const std::vector<FileOp> ops = traced_run(kWriters[3], d.path());
  size_t lreads = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind != kOpRename || !ends_with_name(ops[i].to, "LREAD.DAT")) continue;
    ++lreads;
    size_t last_write = ops.size();
    std::string user_file;
    for (size_t w = 0; w < ops.size(); ++w)
      if (ops[w].kind == kOpWrite && ends_with_name(ops[w].path, "USER.DAT")) {
        last_write = w;
        user_file = ops[w].path;
      }
    ASSERT_LT(last_write, ops.size()) << "the user file was not written";
    EXPECT_LT(last_write, i) << describe(ops[i]) << " before the user file's last write";
    EXPECT_TRUE(synced_between(ops, last_write + 1, i, user_file)) << describe(ops[i]) << " before the user file is synced";
  }
  EXPECT_EQ(lreads, 3u);
}

}  // namespace
