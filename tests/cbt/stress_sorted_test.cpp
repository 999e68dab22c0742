// Large sorted and random inputs, each followed by the tree checker and a
// full walk. Sorted input makes one repair run several offloads against the
// same parent: every parent entry removed must be the one of the node whose
// lowest key changed, never an entry of another node nor one past the end.
#include <algorithm>
#include <random>

#include "tests/cbt/cbt_fixture.h"
#include "CBT/cbcheck.h"

namespace {

enum class Order { Ascending, Descending, Random };

struct BulkCase {
  const char* name;
  int count;
  Order order;
  int min_len, max_len;
};

// Distinct "Last, First" style names (or long keys) of the given lengths.
std::vector<std::string> make_keys(const BulkCase& c) {
  std::mt19937 rng(unsigned(c.count + c.max_len));
  std::vector<std::string> keys;
  keys.reserve(size_t(c.count));
  for (int i = 0; i < c.count; ++i) {
    std::string k;
    int len = c.min_len + int(rng() % unsigned(c.max_len - c.min_len + 1));
    for (int j = 0; j < 6; ++j) k += char('A' + rng() % 26);
    k += ", ";
    k += std::to_string(i);
    while (int(k.size()) < len) k += char('a' + rng() % 26);
    keys.push_back(k.substr(0, size_t(len)));
  }
  auto less = [](const std::string& a, const std::string& b) {
    return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
  };
  if (c.order != Order::Random) std::sort(keys.begin(), keys.end(), less);
  if (c.order == Order::Descending) std::reverse(keys.begin(), keys.end());
  return keys;
}

class BulkTest : public CbtTest, public testing::WithParamInterface<BulkCase> {};

TEST_P(BulkTest, TreeStaysSoundAndWalksInOrder) {
  const BulkCase& c = GetParam();
  cbexit();
  ASSERT_EQ(cbinit(8, 0), 1);
  Tree* t = cbcreate((dir / "big.ndx").c_str(), nullptr, 512);
  ASSERT_TRUE(t);
  std::vector<std::string> keys = make_keys(c);
  for (size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(cbinsert(t, keys[i].data(), int(keys[i].size()), Item(i * 1024), 0), 1) << "key " << i;
  TreeStats st;
  TreeCheckOptions opt;
  opt.unique_keys = true;
  ASSERT_EQ(check_open_tree(t, &st, opt), "");
  EXPECT_EQ(st.entries, c.count);

  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                    reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
  });
  Item item = 0;
  int r = cbhead(t, &item);
  for (const std::string& k : sorted) {
    ASSERT_EQ(r, 1);
    char buf[600];
    ASSERT_EQ(cbkey(t, buf, sizeof buf), 1);
    ASSERT_EQ(std::string(buf), k);
    r = cbnext(t, &item);
  }
  EXPECT_EQ(r, -3);
  // Lookups go down the separators: every key is found.
  for (size_t i = 0; i < keys.size(); i += 97) {
    ASSERT_EQ(cbfind(t, keys[i].data(), int(keys[i].size()), &item), 2) << keys[i];
    EXPECT_EQ(item, Item(i * 1024));
  }
  EXPECT_EQ(cbclose(t), 1);
}

const BulkCase kBulk[] = {
    {"Asc20k", 20000, Order::Ascending, 8, 36},    {"Desc20k", 20000, Order::Descending, 8, 36},
    {"Rand20k", 20000, Order::Random, 8, 36},      {"Asc100k", 100000, Order::Ascending, 8, 36},
    {"Desc100k", 100000, Order::Descending, 8, 36}, {"Rand100k", 100000, Order::Random, 8, 36},
    {"AscLong6k", 6000, Order::Ascending, 200, 484}, {"DescLong6k", 6000, Order::Descending, 200, 484},
    {"RandLong6k", 6000, Order::Random, 200, 484},
};

INSTANTIATE_TEST_SUITE_P(Bulk, BulkTest, testing::ValuesIn(kBulk),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
