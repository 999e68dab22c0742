// cbexit on a file that is still open, with one file operation failing while
// it closes the file: the close inside cbexit fails in its flush (and the
// handle stays open), or in writing the control record, or in closing the
// file. cbexit must still drop the handle and its control record, free the
// pool and report the first failure, and the library must start again.
//
// Built over the layers with the fault hook. The hook reads WREN_FAULT_AT
// once per process, so every k runs in a child of its own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/cbt/cbt_fixture.h"

namespace {

enum ChildExit {
  kWrong = 1,         // a check failed; the child said which on stderr
  kNeverFired = 2,    // the run ended before the k-th operation
  kFiredBefore = 3,   // the fault hit before cbexit
  kFiredInExit = 100  // + the context of cbexit's report
};

// The child: a small tree in 64-byte blocks with changed blocks in the pool,
// then cbexit with the file still open.
[[noreturn]] void child(int k, const std::string& dir) {
  const std::string mark = dir + "/fired";
  const std::string path = dir + "/f" + std::to_string(k) + ".ndx";
  std::remove(mark.c_str());
  setenv("WREN_FAULT_AT", std::to_string(k).c_str(), 1);
  setenv("WREN_FAULT_MARK", mark.c_str(), 1);
  Tree* t = cbcreate(path.c_str(), nullptr, 64);
  for (int i = 0; t && i < 12; ++i) {
    std::string key = "KEY" + std::to_string(i * 7 % 12);
    if (cbinsert(t, key.data(), int(key.size()), i, 0) != 1) t = nullptr;
  }
  if (!t || file_exists(mark)) std::exit(kFiredBefore);
  const int r = cbexit();
  const int16_t err = cberrcode, con = cbconcode;
  if (!file_exists(mark)) std::exit(r == 1 ? kNeverFired : kWrong);
  // The first failure is the one reported, with the context of its step.
  const std::map<int, int> cause = {{CB_CON_FLUSH, CB_ERR_FLUSH},
                                    {CB_CON_WRITE_CTL, CB_ERR_PUT_BLK},
                                    {CB_CON_CLOSE_FILE, CB_ERR_CLOSE}};
  // cbexit closes through cbclose, which leaves its own number.
  bool ok = r == -1 && cbfcncode == CB_FCN_CBCLOSE;
  auto it = cause.find(con);
  ok = ok && it != cause.end() && (it->second == err || (con == CB_CON_WRITE_CTL && err == CB_ERR_GET_BLK));
  ok = ok && !B_valid_trees && !B_ctl_list && !B_cbtpool && cbbufsize() == 0;
  ok = ok && !B_is_tree_valid(t);
  ok = ok && cbinit(0, 0) == 1 && cbexit() == 1;
  if (!ok) {
    std::fprintf(stderr, "k %d: cbexit %d, error %d, context %d\n", k, r, err, con);
    std::exit(kWrong);
  }
  std::exit(kFiredInExit + con);
}

}  // namespace

TEST_F(CbtTest, CbexitAfterAFailedCloseFreesEverythingAndReportsTheFirstFailure) {
  cbexit();  // the children start the library themselves
  std::map<int, int> seen;  // cbexit's reported context -> how often
  int k = 1;
  for (; k < 1000; ++k) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      cbinit(0, 0);
      child(k, dir.path());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "k " << k;
    const int code = WEXITSTATUS(status);
    if (code == kNeverFired) break;
    ASSERT_NE(code, kWrong) << "k " << k;
    if (code >= kFiredInExit) ++seen[code - kFiredInExit];
    else ASSERT_EQ(code, kFiredBefore) << "k " << k;
  }
  ASSERT_LT(k, 1000);
  // A failed flush, which leaves the handle for cbexit to drop, and the two
  // later steps of the close.
  EXPECT_GT(seen[CB_CON_FLUSH], 0);
  EXPECT_GT(seen[CB_CON_WRITE_CTL], 0);
  EXPECT_GT(seen[CB_CON_CLOSE_FILE], 0);
}
