// Randomised insertion runs, with the tree checker after every insertion and
// every handle's cursor checked to stay on its entry.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

// Builds a list of keys from a seeded generator, puts it in the order the case asks for, and
// inserts it through one handle while other handles on the same tree stay parked on entries. A set
// of folded keys and a counter model what the tree should hold, and each insertion's result and
// entry count are compared with them. A final walk must give the same total.
enum class Order { Ascending, Descending, Random };

struct StressCase {
  const char* name;
  int blksize;
  int buffers;
  Order order;
  int count;
  int min_len, max_len;  // key lengths
  bool dup_ok;
  int handles;           // extra handles whose cursors must follow their entries
};

// The number comes first, is padded with random letters and then cut to the drawn length: n = 123
// with length 2 gives "12", and length 0 gives the empty key. Cut keys can therefore collide even
// where duplicates are refused.
std::string key_of(std::mt19937& rng, int n, int min_len, int max_len) {
  int len = min_len + int(rng() % unsigned(max_len - min_len + 1));
  std::string k = std::to_string(n);
  while (int(k.size()) < len) k += char('a' + rng() % 26);
  return k.substr(0, size_t(len));
}

class StressTest : public CbtTest, public testing::WithParamInterface<StressCase> {};

TEST_P(StressTest, EveryInsertionKeepsTheTreeSound) {
  const StressCase& c = GetParam();
  cbexit();
  ASSERT_EQ(cbinit(int16_t(c.buffers), 0), 1);
  std::string path = dir / "s.ndx";
  Tree* t = cbcreate(path.c_str(), nullptr, int16_t(c.blksize));
  ASSERT_TRUE(t);

  // The seed comes from the case's own numbers (asc33: 33 * 131 + 300 + 5 = 4628), so a failing
  // insertion fails again at the same index.
  std::mt19937 rng(unsigned(c.blksize * 131 + c.count + c.max_len));
  std::vector<std::pair<std::string, Item>> keys;
  for (int i = 0; i < c.count; ++i) {
    std::string k = key_of(rng, i, c.min_len, c.max_len);
    if (c.dup_ok && i % 5 == 0 && !keys.empty()) k = keys[rng() % keys.size()].first;
    keys.push_back({k, Item(int(rng() % 2000000) - 1000000)});
  }
  auto less = [](const auto& a, const auto& b) {
    int r = cbkeycmp(reinterpret_cast<const uint8_t*>(a.first.data()), int(a.first.size()),
                     reinterpret_cast<const uint8_t*>(b.first.data()), int(b.first.size()));
    return r ? r < 0 : a.second < b.second;
  };
  if (c.order == Order::Ascending) std::sort(keys.begin(), keys.end(), less);
  // Sorting through reverse iterators with the same comparison leaves the vector descending.
  if (c.order == Order::Descending) std::sort(keys.rbegin(), keys.rend(), less);

  // Extra handles, each parked on some entry once there is one.
  std::vector<Tree*> h;
  // An empty string means not parked yet, so a handle that landed on an empty key is parked afresh
  // later.
  std::vector<std::string> parked(size_t(c.handles));
  for (int i = 0; i < c.handles; ++i) h.push_back(cbopen(path.c_str(), nullptr));

  std::set<std::string> seen;  // folded keys stored, for refused duplicates
  long stored = 0;
  TreeCheckOptions opt;
  opt.unique_keys = !c.dup_ok;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& [k, item] = keys[i];
    std::string folded = k;
    for (char& ch : folded) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    int r = cbinsert(t, k.data(), int(k.size()), item, c.dup_ok);
    // Must be worked out before the key joins the set below, or a first insertion would count as
    // its own duplicate.
    bool dup = !c.dup_ok && seen.count(folded);
    if (r == 1) {
      ++stored;
      seen.insert(folded);
    }
    ASSERT_EQ(r, dup ? -1 : 1) << "insertion " << i;
    TreeStats st;
    std::string fault = check_open_tree(t, &st, opt);
    ASSERT_EQ(fault, "") << "after insertion " << i << " of " << c.name;
    ASSERT_EQ(st.entries, stored);
    for (int j = 0; j < c.handles; ++j) {
      char buf[600];
      if (parked[size_t(j)].empty()) {
        // Staggers the parking: with three handles, handle 0 tries at insertions 0, 4, 8 and
        // handle 1 at 1, 5, 9.
        if (i % size_t(c.handles + 1) != size_t(j)) continue;
        std::string target = keys[rng() % (i + 1)].first;
        Item it;
        if (cbfind(h[size_t(j)], target.data(), int(target.size()), &it) < 2) continue;  // only negative items
        ASSERT_EQ(cbkey(h[size_t(j)], buf, sizeof buf), 1);
        parked[size_t(j)] = buf;
      } else {
        ASSERT_EQ(cbkey(h[size_t(j)], buf, sizeof buf), 1) << "handle " << j << " after insertion " << i;
        ASSERT_EQ(std::string(buf), parked[size_t(j)]) << "handle " << j << " after insertion " << i;
      }
    }
  }
  // A full walk gives every stored entry once, in order.
  int last = 0;
  EXPECT_EQ(long(walk(t, &last).size()), stored);
  EXPECT_EQ(last, -3);
  for (Tree* x : h) EXPECT_EQ(cbclose(x), 1);
  EXPECT_EQ(cbclose(t), 1);
}

// The longest keys are the block size less the 16-byte header and the 12 bytes of an interior
// entry: 33 - 28 = 5, 64 - 28 = 36, 512 - 28 = 484. One such key fills an interior node.
const StressCase kCases[] = {
    {"asc33", 33, 4, Order::Ascending, 300, 0, 5, false, 2},
    {"desc33", 33, 4, Order::Descending, 300, 0, 5, true, 2},
    {"rand33", 33, 5, Order::Random, 400, 0, 5, true, 3},
    {"asc64", 64, 4, Order::Ascending, 400, 0, 36, false, 2},
    {"desc64", 64, 6, Order::Descending, 400, 0, 36, false, 2},
    {"rand64", 64, 8, Order::Random, 600, 0, 36, true, 3},
    {"rand64uniq", 64, 4, Order::Random, 600, 1, 8, false, 3},
    {"asc512", 512, 8, Order::Ascending, 600, 0, 484, false, 2},
    {"desc512", 512, 16, Order::Descending, 600, 0, 484, true, 2},
    {"rand512", 512, 4, Order::Random, 800, 0, 484, true, 4},
    {"rand512short", 512, 8, Order::Random, 1500, 1, 12, false, 4},
};

// The case name becomes part of the test name, so it must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, StressTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
