// NAMEDEX when the threads that read the user file cannot be had (the fault
// hook fails every thread start from the k-th on): the pass runs on the
// main thread alone, or after the one reader that started, and prints and
// writes byte for byte what a run with both readers does. A run held to
// one processor starts no reader at all.
#include <gtest/gtest.h>
#include <sched.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/user_builder.h"

namespace {

struct Outcome {
  RunResult run;
  std::string index;
  std::string mark;  // what the fault hook left ("" when no fault fired)
};

Outcome index_with(const std::string& program, const std::string& users,
                   const std::map<std::string, std::string>& env = {}) {
  TempDir dir;
  write_file(dir / "user.dat", users);
  std::map<std::string, std::string> all = env;
  all["WREN_FAULT_MARK"] = dir / "hit";
  Outcome o;
  o.run = run_program(program, {}, RunOptions{dir.path(), all, {}, "", false});
  o.index = read_file(dir / "user.ndx");
  if (file_exists(dir / "hit")) o.mark = read_file(dir / "hit");
  return o;
}

TEST(NamedexThreads, WithoutReaderThreadsTheRunIsTheSame) {
  // Several stretches of 1,024 users, with refused equal keys on the way.
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i)
    names.push_back(i % 701 == 5 ? "Ann Lee" : "User" + std::to_string(i * 7919 % 3001) + " Name");
  const std::string users = user_file_bytes(names);
  const Outcome normal = index_with(PROGRAM_NAMEDEX, users);
  ASSERT_EQ(normal.run.status, 1);
  ASSERT_NE(normal.run.out.find("duplicate key not allowed"), std::string::npos);
  for (const char* from : {"1", "2"}) {  // no reader; one reader, then none
    SCOPED_TRACE(std::string("threads fail from start ") + from);
    const Outcome alone = index_with(PROGRAM_NAMEDEX_FAULTY, users, {{"WREN_FAULT_THREAD_AT", from}});
    EXPECT_EQ(alone.mark, "thread");
    EXPECT_EQ(alone.run.status, normal.run.status);
    EXPECT_EQ(alone.run.out, normal.run.out);
    EXPECT_EQ(alone.run.err, normal.run.err);
    EXPECT_TRUE(alone.index == normal.index) << "user.ndx differs";
  }
}

// The child inherits the processors of the thread that starts it: this
// test's thread is held to the first of its own for one run.
TEST(NamedexThreads, OnOneProcessorTheRunStartsNoReader) {
  std::vector<std::string> names;
  for (int i = 0; i < 2500; ++i) names.push_back("User" + std::to_string(i * 7919 % 2503) + " Name");
  const std::string users = user_file_bytes(names);
  const Outcome normal = index_with(PROGRAM_NAMEDEX, users);
  ASSERT_EQ(normal.run.status, 1);
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // Any thread start would be refused, and leave the mark.
  const Outcome pinned = index_with(PROGRAM_NAMEDEX_FAULTY, users, {{"WREN_FAULT_THREAD_AT", "1"}});
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(pinned.mark, "");
  EXPECT_EQ(pinned.run.status, normal.run.status);
  EXPECT_EQ(pinned.run.out, normal.run.out);
  EXPECT_EQ(pinned.run.err, normal.run.err);
  EXPECT_TRUE(pinned.index == normal.index) << "user.ndx differs";
}

}  // namespace
