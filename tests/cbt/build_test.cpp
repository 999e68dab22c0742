// A whole build leaves the file that the same insertions one by one leave,
// and refuses the same keys.
#include <random>
#include <string>
#include <vector>

#include "tests/cbt/cbt_fixture.h"

namespace {

// The entries of list() are made from pointers into keys, so the set must outlive the list and
// stay unchanged while it is used. Items run 0, 7, 14 and so on, so equal keys still carry
// different items.
struct KeySet {
  std::vector<std::string> keys;
  std::vector<Build_Key> list() const {
    std::vector<Build_Key> v;
    for (size_t i = 0; i < keys.size(); ++i) v.push_back({keys[i].data(), int16_t(keys[i].size()), Item(i * 7)});
    return v;
  }
};

// Random names of 0..24 letters in mixed case: some equal, some equal but for case.
KeySet random_keys(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  KeySet s;
  for (size_t i = 0; i < n; ++i) {
    // Six letters make repeats common: of 3000 names about 240 have length 0 or 1, and those have
    // just 7 spellings when case is ignored.
    std::string k(rng() % 25, 'a');
    for (char& c : k) c = char((rng() % 2 ? 'a' : 'A') + rng() % 6);
    s.keys.push_back(k);
  }
  return s;
}

using BuildTest = CbtTest;

TEST_F(BuildTest, TheFileAndTheRefusalsAreThoseOfInsertions) {
  for (const int16_t blksize : {int16_t(128), int16_t(512)}) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const KeySet set = random_keys(3000, seed);
      const std::vector<Build_Key> list = set.list();
      const std::string one_by_one = dir / "insert.ndx", whole = dir / "build.ndx";
      Tree* t = cbcreate(one_by_one.c_str(), cbkeycmp_upper, blksize);
      ASSERT_NE(t, nullptr);
      // Holds 0 for a key that cbinsert took and 1 for one it did not, the form in which cbbuild
      // reports refusals.
      std::vector<uint8_t> expected(list.size());
      for (size_t i = 0; i < list.size(); ++i)
        expected[i] = cbinsert(t, list[i].key, list[i].len, list[i].item, 0) == 1 ? 0 : 1;
      ASSERT_EQ(cbclose(t), 1);
      t = cbcreate(whole.c_str(), cbkeycmp_upper, blksize);
      ASSERT_NE(t, nullptr);
      // Starts at 2, which expected never holds, so an entry that cbbuild leaves unwritten shows
      // up as a difference.
      std::vector<uint8_t> refused(list.size(), 2);
      ASSERT_EQ(cbbuild(t, list.data(), list.size(), refused.data()), 1);
      ASSERT_EQ(cbclose(t), 1);
      EXPECT_EQ(refused, expected) << "blksize " << blksize << " seed " << seed;
      EXPECT_EQ(read_file(whole), read_file(one_by_one)) << "blksize " << blksize << " seed " << seed;
    }
  }
}

TEST_F(BuildTest, ATreeThatHoldsKeysIsRefused) {
  const std::string path = dir / "t.ndx";
  Tree* t = cbcreate(path.c_str(), cbkeycmp_upper, 512);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(cbinsert(t, "Key", 3, 1, 0), 1);
  // The new key differs from the stored one, so the refusal comes from the tree not being empty,
  // not from a duplicate.
  const Build_Key k{"Other", 5, 2};
  uint8_t refused = 0;
  EXPECT_EQ(cbbuild(t, &k, 1, &refused), -1);
  EXPECT_EQ(cberrcode, CB_ERR_BAD_TREE);
  EXPECT_EQ(cbclose(t), 1);
}

}  // namespace
