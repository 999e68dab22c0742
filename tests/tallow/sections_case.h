// One table row of the section tests: a parameter record, the command line,
// and the exact lines expected between two markers of the control text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/tallow/driver_fixture.h"

struct SectionCase {
  const char* name;
  std::function<void(PrmBuilder&)> setup;
  std::vector<std::string> args;  // after the file argument
  std::string first, last;        // the slice runs from the line starting `first` to `last`
  std::string expected;
  uint8_t version = 18;
};

inline void check_sections(const std::vector<SectionCase>& cases) {
  for (const SectionCase& c : cases) {
    PrmBuilder b(c.version);
    if (c.setup) c.setup(b);
    std::vector<std::string> args = {"bbs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TallowRun t;
    RunResult r = t.run(b, args);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(lines_between(r.out, c.first, c.last), c.expected) << c.name;
  }
}
