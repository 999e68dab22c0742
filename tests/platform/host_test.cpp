/*
 * Checks the time, zone name and program path services, steering the first two through environment
 * variables that are unset again because they outlive a test.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Host, SourceDateEpochStandsInForTheClock) {
  setenv("SOURCE_DATE_EPOCH", "741484800", 1);
  EXPECT_EQ(clock_seconds(), 741484800);
  // Text that is no number is ignored, so the real clock answers.
  setenv("SOURCE_DATE_EPOCH", "not a number", 1);
  EXPECT_GT(clock_seconds(), 1700000000);
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_GT(clock_seconds(), 1700000000);
}

TEST(Host, ClassicTimeTextAndZoneName) {
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(classic_time_text(local_time(741484800)), "Thu Jul  1 00:00:00 1993");
  // 31 days after 1 July is 1 August.
  EXPECT_EQ(classic_time_text(local_time(741484800 + 86400 * 31 + 3600 * 9 + 5)), "Sun Aug  1 09:00:05 1993");
  EXPECT_EQ(local_zone_name(), "UTC");
  setenv("TZ", "EST5EDT", 1);
  EXPECT_EQ(local_zone_name(), "EDT");
  unsetenv("TZ");
  tzset();
}

TEST(Host, ProgramPathIsAbsolute) {
  std::string p = program_path(nullptr);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p[0], '/');
}

}  // namespace
