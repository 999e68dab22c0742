// The index keys: the "Last, First" rule of user.ndx, the area numbers of
// NUMBER.FDX.
#include <gtest/gtest.h>

#include <string>

#include "formats/index_keys.h"

namespace {

struct KeyCase {
  const char* name;
  const char* key;
};

const KeyCase kKeyCases[] = {
    {"John Smith", "Smith, John"},
    {"Mary Ann  Jones ", "Jones, Mary Ann"},
    {"Sysop", "Sysop"},
    {"Sysop  ", "Sysop  "},  // one word keeps its trailing blanks
    {"", ""},
    {" ", " "},
    {"   ", "   "},
    {" Smith", " Smith"},          // the only whitespace is the first character
    {"  John Smith", "Smith,   John"},  // leading whitespace stays
    {"A  B", "B, A"},
    {"John \t Smith\r\n", "Smith, John"},
    {"Jean\vLuc\fPicard", "Picard, Jean\vLuc"},
    {"J. R. R. Tolkien", "Tolkien, J. R. R."},
    {"x y", "y, x"},
    {"Ren\xe9\xa0" "Dupont", "Ren\xe9\xa0" "Dupont"},  // bytes 128 to 255 are no whitespace
    {"Ren\xe9 Dupont", "Dupont, Ren\xe9"},
};

TEST(NameKey, FollowsTheLastFirstRule) {
  for (const KeyCase& c : kKeyCases) EXPECT_EQ(name_key(c.name), c.key) << '|' << c.name << '|';
}

TEST(NameKey, FullWidthNameGivesAtMost37Bytes) {
  std::string name = std::string(20, 'F') + " " + std::string(15, 'L');  // 36 bytes, no terminator
  std::string key = name_key(name);
  EXPECT_EQ(key, std::string(15, 'L') + ", " + std::string(20, 'F'));
  EXPECT_EQ(key.size(), 37u);
}

TEST(NameKey, WhitespaceSet) {
  for (int c = 0; c < 256; ++c) {
    bool expected = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    EXPECT_EQ(name_key_space(static_cast<unsigned char>(c)), expected) << c;
  }
}

TEST(NumberIndexKey, FiveDigitsWithLeadingZeros) {
  EXPECT_EQ(number_fdx_key(10), "00010");
  EXPECT_EQ(number_fdx_key(0), "00000");
  EXPECT_EQ(number_fdx_key(65535), "65535");
}

// DELVE looks up the numbers given on its command line, which may have more
// than five characters: they give their first five.
TEST(NumberIndexKey, LongerNumbersGiveTheirFirstFive) {
  EXPECT_EQ(number_fdx_key(123456), "12345");
  EXPECT_EQ(number_fdx_key(-2), "-0002");
  EXPECT_EQ(number_fdx_key(-123456), "-1234");
}

}  // namespace
