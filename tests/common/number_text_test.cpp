// Numbers written by hand, against printf's own text for the same format.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "common/number_text.h"

namespace {

// put_decimal returns the end of what it wrote, so the length is a pointer difference and no
// terminator is needed. The longest text here is 20 characters, for the smallest int64_t.
std::string decimal(int64_t value, int width, bool zeros) {
  char text[64];
  return std::string(text, size_t(put_decimal(text, value, width, zeros) - text));
}

std::string hex(uint64_t value, int width) {
  char text[64];
  return std::string(text, size_t(put_hex(text, value, width) - text));
}

// The attribute makes the compiler check the arguments against the format; GCC takes it in this
// place on a declaration but not on a definition.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

TEST(NumberText, DecimalAsPrintfWritesIt) {
  const int64_t values[] = {0,     1,      -1,     9,     -9,    10,     -10,   99,
                            -99,   999,    -999,   1000,  -1000, 9999,   12345, -12345,
                            32767, -32768, 65535,  std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()};
  const int widths[] = {0, 1, 2, 3, 4, 5, 12, -1, -2, -4, -12};
  for (int64_t v : values) {
    for (int w : widths) {
      SCOPED_TRACE("value " + std::to_string(v) + " width " + std::to_string(w));
      // The width counts the sign, and a negative one pads on the right: -9 is "  -9" at 4, "-9  "
      // at -4 and, with zeros, "-009" at 4.
      EXPECT_EQ(decimal(v, w, false), printed("%*" PRId64, w, v));
      // Zeros do not pad on the right.
      EXPECT_EQ(decimal(v, w, true), w >= 0 ? printed("%0*" PRId64, w, v) : printed("%*" PRId64, w, v));
    }
  }
}

TEST(NumberText, HexAsPrintfWritesIt) {
  const uint64_t values[] = {0, 1, 0xF, 0x10, 0xAB, 0xFFF, 0xFFFF, 0xABCDE, 0xFFFFFFFF,
                             std::numeric_limits<uint64_t>::max()};
  const int widths[] = {0, 1, 2, 4, 5, -1, -6};
  for (uint64_t v : values) {
    for (int w : widths) {
      SCOPED_TRACE("value " + std::to_string(v) + " width " + std::to_string(w));
      // There is no zeros flag here: a positive width itself asks for leading zeros, so 0xAB is
      // "00ab" at 4 but "ab    " at -6.
      EXPECT_EQ(hex(v, w), w > 0 ? printed("%0*" PRIx64, w, v) : printed("%*" PRIx64, w, v));
    }
  }
}

}  // namespace
