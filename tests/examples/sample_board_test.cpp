// The bundled sample board is the generator's output, file for file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "testkit/files.h"
#include "testkit/run.h"

namespace fs = std::filesystem;

namespace {

// Keys are paths relative to root, so trees under different roots compare by name.
std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Only the last path component is tested: a dot file is left out, but a plain file inside a
    // dot directory still counts.
    if (e.is_regular_file() && e.path().filename().string()[0] != '.')
      files[fs::relative(e.path(), root).string()] = read_file(e.path().string());
  }
  return files;
}

TEST(SampleBoard, MatchesItsGenerator) {
  TempDir t;
  RunResult r = run_program(PROGRAM_MAKE_BOARD, {t.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  auto made = tree_of(t.path());
  auto bundled = tree_of(std::string(SOURCE_DIR) + "/examples/board");
  for (const auto& [name, bytes] : made) {
    ASSERT_TRUE(bundled.count(name)) << name << " is missing from examples/board; run scripts/make-sample-board.sh";
    // Comparing inside EXPECT_TRUE keeps whole file contents out of the failure message.
    EXPECT_TRUE(bundled[name] == bytes) << name << " differs; run scripts/make-sample-board.sh";
  }
  // The loop above cannot see bundled files the generator did not make; this reverse pass does.
  for (const auto& [name, bytes] : bundled)
    EXPECT_TRUE(made.count(name)) << name << " is no longer generated";
}

}  // namespace
