// NAMEDEX's memory for index blocks: the cap set by WREN_NAMEDEX_MEMORY or
// by Memory in [namedex] of the settings file changes how often blocks go
// to the disk, never the index or the listing; a bad value stops the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "namedex/index_users.h"
#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/user_builder.h"

namespace {

std::string some_users() {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("First" + std::to_string(i * 7919 % 2000) + " Last" + std::to_string(i));
  return user_file_bytes(names);
}

struct CapRun {
  RunResult r;
  std::string index;
  bool busy = false;  // the run reached its 200th file operation (an uncapped one makes about 40)
};

// One run of the faulty build (its hook counts the file operations and
// marks the 200th, changing nothing) with `env` over the environment.
CapRun run_with(const std::string& users, std::map<std::string, std::string> env) {
  TempDir d;
  write_file(d / "user.dat", users);
  env["WREN_FAULT_RUN_AT"] = "200";
  env["WREN_FAULT_RUN"] = "touch busy";
  CapRun c;
  c.r = run_program(PROGRAM_NAMEDEX_FAULTY, {}, RunOptions{d.path(), env, {"WREN_NAMEDEX_MEMORY"}, "", false});
  c.index = read_file(d / "user.ndx");
  c.busy = file_exists(d / "busy");
  return c;
}

TEST(NamedexPool, ACapOnlyChangesHowOftenBlocksGoToTheDisk) {
  const std::string users = some_users();
  const CapRun free_run = run_with(users, {});
  ASSERT_EQ(free_run.r.status, 1) << free_run.r.err;
  // The whole index is held: its blocks go out once, at the close.
  EXPECT_FALSE(free_run.busy);
  TempDir conf_dir;
  const std::string conf = conf_dir / "wrenutil.conf";
  write_file(conf, "[namedex]\nmemory = 8k\n");
  ::chmod(conf.c_str(), 0644);
  const std::vector<std::map<std::string, std::string>> capped = {
      {{"WREN_NAMEDEX_MEMORY", "4K"}},  // the library's 8 buffers: never more
      {{"WREN_NAMEDEX_MEMORY", "16k"}},
      {{"WREN_CONFIG", conf}},
  };
  for (const auto& env : capped) {
    const CapRun c = run_with(users, env);
    const std::string what = env.begin()->first + "=" + env.begin()->second;
    EXPECT_EQ(c.r.status, 1) << what << ": " << c.r.err;
    EXPECT_TRUE(c.busy) << what << ": blocks read back and written while the users go in";
    EXPECT_EQ(c.r.out, free_run.r.out) << what;
    EXPECT_TRUE(c.index == free_run.index) << what << ": the index differs";
  }
}

TEST(NamedexPool, ABadValueStopsTheRunBeforeItReadsAnything) {
  const std::string why = "a number of MiB, or one with the unit K, M or G, from 4K to 64G";
  for (const char* bad_value : {"", "0", "3K", "12X", "-5", "1.5G", "65G", "99999999999999999999"}) {
    const std::string bad = bad_value;
    TempDir d;
    write_file(d / "user.dat", some_users());
    const RunResult env_run =
        run_program(PROGRAM_NAMEDEX, {}, RunOptions{d.path(), {{"WREN_NAMEDEX_MEMORY", bad}}, {}, "", false});
    EXPECT_EQ(env_run.status, 2) << bad;
    EXPECT_EQ(env_run.out, "") << bad;
    EXPECT_EQ(env_run.err, "namedex: WREN_NAMEDEX_MEMORY: '" + bad + "' is no value of it: " + why + "\n") << bad;
    EXPECT_FALSE(file_exists(d / "user.ndx")) << bad;

    const std::string conf = d / "wrenutil.conf";
    write_file(conf, "[drives]\n[namedex]\nMemory = " + bad + "\n");
    ::chmod(conf.c_str(), 0644);
    const RunResult conf_run = run_program(PROGRAM_NAMEDEX, {},
                                           RunOptions{d.path(), {{"WREN_CONFIG", conf}}, {"WREN_NAMEDEX_MEMORY"}, "", false});
    EXPECT_EQ(conf_run.status, 2) << bad;
    EXPECT_EQ(conf_run.out, "") << bad;
    EXPECT_EQ(conf_run.err, "namedex: " + conf + ":3: '" + bad + "' is no value of Memory: " + why + "\n") << bad;
    EXPECT_FALSE(file_exists(d / "user.ndx")) << bad;
  }
}

// The estimate: half-full nodes and a tenth more for the interior levels,
// within the cap and never below the library's start.
TEST(NamedexPool, BuffersForTheIndexOfTheUserFile) {
  EXPECT_EQ(pool_buffers_for(0, 0, 512, kDefaultPoolCapKib), kPoolStart);
  EXPECT_EQ(pool_buffers_for(1000000, 18, 512, kDefaultPoolCapKib), int32_t(1000000 * 26 / 248.0 * 1.1 + 8));
  EXPECT_EQ(pool_buffers_for(100000000, 30, 512, kDefaultPoolCapKib), 512 * 1024);
  EXPECT_EQ(pool_buffers_for(100000, 18, 512, 4), kPoolStart);
}

}  // namespace
