// Index library speed: insertion of distinct names (random and ascending
// order, 8 buffers of 512 bytes, as the user-name index is built), a full
// walk and lookups. Leaf fill and depth are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CBT/cbt_internal.h"
#include "testkit/files.h"
#include "CBT/cbcheck.h"

namespace {

// The fixed seed gives the same keys for the same n on every call, so runs are comparable.
std::vector<std::string> names(long n, bool sorted) {
  std::mt19937 rng(7);
  std::vector<std::string> v;
  v.reserve(size_t(n));
  for (long i = 0; i < n; ++i) {
    std::string k;
    for (int j = 0; j < 7; ++j) k += char('A' + rng() % 26);
    // The running number keeps keys distinct even when two draw the same seven letters.
    k += ", " + std::to_string(i);
    v.push_back(k);
  }
  if (sorted)
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
      // Ascending here means the library's own key comparison, not std::string's operator<.
      return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), int(b.size())) < 0;
    });
  return v;
}

Tree* build(const TempDir& dir, const std::vector<std::string>& keys) {
  Tree* t = cbcreate((dir / "b.ndx").c_str(), nullptr, 512);
  // Key i carries item i * 1024, so key 3 gets 3072; the largest here, 999999 * 1024, still fits
  // in 32 bits.
  for (size_t i = 0; i < keys.size(); ++i) cbinsert(t, keys[i].data(), int(keys[i].size()), Item(i * 1024), 0);
  return t;
}

void BM_Insert(benchmark::State& state) {
  auto keys = names(state.range(0), state.range(1) != 0);
  TreeStats st;
  for (auto _ : state) {
    TempDir dir;
    cbinit(8, 0);
    Tree* t = build(dir, keys);
    cbflush(t);
    // The check fills st from the open tree, so it must come before cbexit, and it is kept out of
    // the measured time.
    state.PauseTiming();
    check_open_tree(t, &st);
    state.ResumeTiming();
    cbexit();
  }
  state.counters["leaf_fill"] = st.leaf_fill;
  state.counters["depth"] = st.depth;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Four runs, each size in random and ascending order, with a single build apiece.
BENCHMARK(BM_Insert)->ArgsProduct({{100000, 1000000}, {0, 1}})->ArgNames({"n", "sorted"})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WalkAndFind(benchmark::State& state) {
  auto keys = names(100000, false);
  TempDir dir;
  cbinit(8, 0);
  Tree* t = build(dir, keys);
  cbflush(t);
  std::mt19937 rng(3);
  for (auto _ : state) {
    Item item;
    long n = 0;
    // The walk goes on while the result is 1.
    for (int r = cbhead(t, &item); r == 1; r = cbnext(t, &item)) ++n;
    benchmark::DoNotOptimize(n);
    for (int i = 0; i < 100000; ++i) {
      // Keys are drawn with replacement from those inserted, so some repeat and others are never
      // looked up.
      const std::string& k = keys[rng() % keys.size()];
      benchmark::DoNotOptimize(cbfind(t, k.data(), int(k.size()), &item));
    }
  }
  cbexit();
}
BENCHMARK(BM_WalkAndFind)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
