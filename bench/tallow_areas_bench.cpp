// TALLOW's area sections on large boards, against copying its output.
//
//   tallow_areas_bench [--tallow PATH] [--runs N] [--board-only DIR] [AREAS...]
//   (TALLOW defaults to ../bin/tallow beside this binary; sizes default to
//   1000 10000 50000; N paired rounds, default 5; --board-only DIR
//   builds each board in DIR/AREAS and times nothing, for a profiler or a
//   comparison of two builds' output)
//
// A board of N file areas and N message areas (echomail, one scan node
// each), every area known under its own name and one alias in NAME.FDX /
// NAME.MDX, is built once per size in a scratch directory. TALLOW (-NOM)
// writes the control text into a file, as a sysop runs it (`tallow BBS >
// BBS.CTL`); the reference is `cat` of that output into another file, the
// cost of its bytes alone. After one unmeasured run of TALLOW, each round
// runs TALLOW and then the copy, each through /bin/sh; the times are
// medians over the rounds, the ratio the median of TALLOW's time divided by
// the copy's of the same round. A failed run makes the status 1.
// The time per area should stay flat as N grows: each name index is walked
// once per section, not once per area.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/timed_run.h"
#include "formats/area_records.h"
#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"

namespace {

struct Timing {
  std::vector<double> seconds;  // one per round
  long peak_kib = 0;
  bool ok = true;
};


void build_board(const std::string& dir, int n) {
  auto root = [&dir](const std::string& name) { return dir + "/" + name; };
  PrmBuilder prm(18);
  prm.str(kPrmSystemPath, "C:\\SYS\\");
  write_file(root("BBS.PRM"), prm.bytes());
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
  write_file(root("SYS/SysFile.Dat"), files);
  write_file(root("SYS/SysMsg.Dat"), messages);
  write_file(root("SYS/NAME.FDX"), area_index_bytes(file_keys, 16));
  write_file(root("SYS/NAME.MDX"), area_index_bytes(message_keys, 16));
}

void time_into(Timing* t, const std::string& script, const std::string& cwd, const std::string& drive) {
  RunOptions opt;
  opt.cwd = cwd;
  opt.env["WREN_DRIVE_C"] = drive;
  TimedRun r = timed_run({"/bin/sh", "-c", script}, opt);
  if (r.status != 0) {
    std::fprintf(stderr, "%s: status %d\n%s", script.c_str(), r.status, r.err.c_str());
    t->ok = false;
  }
  t->seconds.push_back(r.seconds);
  t->peak_kib = std::max(t->peak_kib, r.peak_kib);
}

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;  // build/bench beside build/bin
  std::string tallow = (std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "../bin/tallow").string();
  int runs = 5;
  std::vector<int> sizes;
  std::string board_only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--tallow" && i + 1 < argc)
      tallow = argv[++i];
    else if (a == "--board-only" && i + 1 < argc)
      board_only = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::atoi(a.c_str()) > 0 && std::atoi(a.c_str()) <= 65535)
      sizes.push_back(std::atoi(a.c_str()));
    else {
      std::fprintf(stderr, "usage: tallow_areas_bench [--tallow PATH] [--runs N] [--board-only DIR] [AREAS...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {1000, 10000, 50000};
  tallow = std::filesystem::absolute(tallow).string();
  if (!board_only.empty()) {
    for (int n : sizes) build_board(board_only + "/" + std::to_string(n), n);
    return 0;
  }

  std::printf("median of %d paired rounds; r_cat is the median of tallow_s / cat_s per round\n", runs);
  std::printf("%-7s %10s %9s %9s %8s %7s %11s\n", "areas", "out_bytes", "tallow_s", "peak_KiB", "cat_s", "r_cat",
              "us_per_area");
  int status = 0;
  for (int n : sizes) {
    TempDir root;
    build_board(root.path(), n);
    const std::string run_tallow = "exec " + shell_quoted(tallow) + " -NOM BBS > BBS.CTL";
    const std::string run_cat = "exec cat BBS.CTL > COPY.CTL";
    Timing warm, t, c;
    time_into(&warm, run_tallow, root.path(), root.path());  // the output exists for the first copy
    for (int r = 0; r < runs; ++r) {
      time_into(&t, run_tallow, root.path(), root.path());
      time_into(&c, run_cat, root.path(), root.path());
    }
    if (!warm.ok || !t.ok || !c.ok) status = 1;
    const size_t bytes = read_file(root / "BBS.CTL").size();
    const double tallow_s = median(t.seconds);
    std::printf("%-7d %10zu %9.3f %9ld %8.3f %7.2f %11.2f%s\n", 2 * n, bytes, tallow_s, t.peak_kib,
                median(c.seconds), paired_ratio(t.seconds, c.seconds), 1e6 * tallow_s / (2.0 * n),
                !warm.ok || !t.ok || !c.ok ? " (run failed)" : "");
    std::fflush(stdout);
  }
  return status;
}
