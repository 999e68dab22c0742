// TALLOW's area sections on large boards: N file areas and N message areas,
// each known under its own name and one alias in NAME.FDX / NAME.MDX.
//
//   tallow_areas_bench [--tallow PATH] [benchmark flags]
//
// Each run is a whole TALLOW process (-NOM, output to /dev/null) on a board
// built once per size in a scratch directory. The time per area should stay
// flat from 1,000 to 10,000 areas: each name index is walked once per
// section, not once per area.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"

namespace {

std::string tallow_path;

struct Board {
  TempDir root;
};

// The board of `n` areas of each kind, made on first use.
const Board& board(int n) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& b = boards[n];
  if (b) return *b;
  b = std::make_unique<Board>();
  PrmBuilder prm(18);
  prm.str(kPrmSystemPath, "C:\\SYS\\");
  write_file(b->root / "BBS.PRM", prm.bytes());
  std::string files, messages;
  std::vector<std::pair<std::string, int32_t>> file_keys, message_keys;
  for (int i = 0; i < n; ++i) {
    std::string name = "Area " + std::to_string(i);
    FareaBuilder f(name, uint16_t(i), uint32_t(10 * i + 1));
    f.text(kFtTitle, "Files of " + name).text(kFtDownloadPath, "C:\\FILES\\A" + std::to_string(i) + "\\");
    files += f.bytes();
    MareaBuilder m(name, uint16_t(i), uint32_t(10 * i + 2));
    m.set8(kMareaAttributes, kMareaEchomail).echo_tag("TAG" + std::to_string(i));
    m.text(kMtPath, "C:\\MSGS\\A" + std::to_string(i) + "\\");
    m.scan = {{1, int16_t(i)}};
    messages += m.bytes();
    file_keys.push_back({name, 10 * i + 1});
    file_keys.push_back({"Alias " + std::to_string(i), 10 * i + 1});
    message_keys.push_back({name, 10 * i + 2});
    message_keys.push_back({"Alias " + std::to_string(i), 10 * i + 2});
  }
  write_file(b->root / "SYS/SysFile.Dat", files);
  write_file(b->root / "SYS/SysMsg.Dat", messages);
  write_file(b->root / "SYS/NAME.FDX", area_index_bytes(file_keys, 16));
  write_file(b->root / "SYS/NAME.MDX", area_index_bytes(message_keys, 16));
  return *b;
}

void BM_AreaSections(benchmark::State& state) {
  const int n = int(state.range(0));
  const Board& b = board(n);
  RunOptions options;
  options.cwd = b.root.path();
  options.env["WREN_DRIVE_C"] = b.root.path();
  options.stdout_to_dev_null = true;
  for (auto _ : state) {
    RunResult r = run_program(tallow_path, {"-NOM", "BBS"}, options);
    if (r.status != 0) state.SkipWithError("tallow failed");
  }
  state.counters["areas"] = 2.0 * n;
  state.counters["s_per_area"] =
      benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AreaSections)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The program beside this one's build directory, unless named.
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  self[len > 0 ? len : 0] = '\0';
  tallow_path = std::filesystem::path(self).parent_path().parent_path() / "bin" / "tallow";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--tallow" && i + 1 < argc)
      tallow_path = argv[++i];
    else
      rest.push_back(argv[i]);
  }
  int rest_argc = int(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
