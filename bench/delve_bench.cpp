// DELVE on boards of many file areas, against copying the same bytes and
// against a floor that makes the same files, links, renames and syncs.
//
//   delve_bench [--delve PATH] [--runs N] [--lists-only] [AREASxFILES...]
//   (DELVE defaults to ../bin/delve beside this binary; sizes default to
//   1000x200 250x50 1000x50 4000x50; N paired rounds, default 5)
//
// Each size is a board in a scratch directory (drive C:): N file areas in
// C:\FILES\Annnn\, each holding its M files (none with --lists-only) and
// described by M database entries. DELVE regenerates every area's FILES.BBS (console to /dev/null);
// its wall time and peak resident memory (from /usr/bin/time) are taken
// after one unmeasured run, so every area has its FILES.BBS and FILES.BAK as
// on a board in use. Two figures: changed_s with every list out of date
// (each FILES.BBS made stale before the run, untimed), so that every list is
// written and rotated; same_s with every list up to date, which DELVE only
// compares. Two references: the copy writes the same output, one file per
// area, with `cp -r`, and all of it to /dev/null as DELVE's console echo;
// the floor (delve_floor beside this binary) replaces every area's
// FILES.BBS from the same bytes with the files, links, renames and syncs
// DELVE makes, all areas in one commit of three syncfs (the protocol DELVE
// is to follow; platform/batch_replace.h), with no file database; before
// it each FILES.BBS is made stale as for changed_s. Each round runs DELVE
// changed, the floor, DELVE same and the copy, in turn; the times are
// medians over the rounds, the ratios medians of changed_s / reference of
// the same round. The time per area should stay flat as N grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/timed_run.h"
#include "formats/area_records.h"
#include "formats/index_keys.h"
#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/filedb_builder.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"

namespace {

struct Size {
  int areas = 0, files = 0;
};

bool files_on_disk = true;  // --lists-only: the area directories hold no files

struct Timing {
  std::vector<double> seconds;  // one per round
  long peak_kib = 0;
  bool ok = true;
};

std::string area_dir(int a) {
  char name[16];
  std::snprintf(name, sizeof name, "A%04d", a);
  return name;
}

std::string file_name(int f) {
  char name[16];
  std::snprintf(name, sizeof name, "F%05d.ZIP", f);
  return name;
}

// The board: BOARD\MAIN.PRM, SYS\ with SysFile.Dat, NUMBER.FDX and the
// file database, and every area's directory with its files.
void build_board(const TempDir& root, Size size) {
  write_file(root / "BOARD/MAIN.PRM", PrmBuilder(18).str(kPrmSystemPath, "C:\\SYS\\").bytes());
  std::string sysfile;
  std::vector<std::pair<std::string, int32_t>> keys;
  FileDbBuilder db;
  for (int a = 1; a <= size.areas; ++a) {
    uint16_t number = uint16_t(a);
    keys.emplace_back(number_fdx_key(number), int32_t(sysfile.size()));
    sysfile += FareaBuilder("Area " + std::to_string(a), number, number)
                   .text(kFtTitle, "Files of area " + std::to_string(a))
                   .text(kFtDownloadPath, "C:\\FILES\\" + area_dir(a) + "\\")
                   .bytes();
    std::string dir = root / ("FILES/" + area_dir(a) + "/");
    make_dirs(dir);
    uint32_t first = 0;
    for (int f = 0; f < size.files; ++f) {
      std::string name = file_name(f);
      if (files_on_disk) write_file(dir + name, "");
      uint32_t at = db.add(FdbEntryBuilder(number, name, kFdbFile)
                               .description("Uploaded file " + std::to_string(f) + " of area " +
                                            std::to_string(a)));
      if (f == 0) first = at;
    }
    db.area(number, first);
  }
  write_file(root / "SYS/SysFile.Dat", sysfile);
  write_file(root / "SYS/NUMBER.FDX", area_index_bytes(keys, 32));
  db.write(root / "SYS");
}

// The wall time and peak memory of one run of `command` in `cwd`.
Timing timed(const std::vector<std::string>& command, const std::string& cwd,
             const std::map<std::string, std::string>& env = {}) {
  RunOptions opt;
  opt.cwd = cwd;
  opt.env = env;
  TimedRun r = timed_run(command, opt);
  Timing t;
  t.seconds = {r.seconds};
  t.ok = r.status == 0;
  if (!t.ok) std::fprintf(stderr, "%s: status %d\n%s", command[0].c_str(), r.status, r.err.c_str());
  t.peak_kib = r.peak_kib;
  return t;
}

void keep(Timing* all, const Timing& t) {
  all->seconds.insert(all->seconds.end(), t.seconds.begin(), t.seconds.end());
  all->peak_kib = std::max(all->peak_kib, t.peak_kib);
  all->ok = all->ok && t.ok;
}

// Every area's FILES.BBS out of date, rewritten in place.
void make_stale(const TempDir& root, Size size) {
  for (int a = 1; a <= size.areas; ++a) write_file(root / ("FILES/" + area_dir(a) + "/FILES.BBS"), "stale\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;  // build/bench beside build/bin
  std::string delve = (std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "../bin/delve").string();
  int runs = 5;
  std::vector<Size> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    Size s;
    if (a == "--delve" && i + 1 < argc)
      delve = argv[++i];
    else if (a == "--lists-only")
      files_on_disk = false;
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::sscanf(a.c_str(), "%dx%d", &s.areas, &s.files) == 2 && s.areas > 0 && s.files > 0)
      sizes.push_back(s);
    else {
      std::fprintf(stderr, "usage: delve_bench [--delve PATH] [--runs N] [--lists-only] [AREASxFILES...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{1000, 200}, {250, 50}, {1000, 50}, {4000, 50}};
  delve = std::filesystem::absolute(delve).string();

  const std::string floor = (std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "delve_floor").string();
  std::printf("median of %d paired rounds; ratios are medians of changed_s / reference per round\n", runs);
  std::printf("%-7s %-6s %9s %9s %8s %8s %8s %7s %7s %11s\n", "areas", "files", "changed_s", "peak_KiB", "same_s",
              "copy_s", "floor_s", "r_copy", "r_floor", "us_per_area");
  int status = 0;
  for (Size size : sizes) {
    TempDir root;
    build_board(root, size);
    std::map<std::string, std::string> env = {{"WREN_DRIVE_C", root.path()}, {"WREN", "C:\\BOARD\\MAIN"}};
    const std::vector<std::string> run_delve = {delve};
    timed(run_delve, root.path(), env);  // every area now has FILES.BBS

    // The references' input: the lists as DELVE wrote them, one file per
    // area for the copy, all in one file for the floor.
    std::string floor_input;
    for (int a = 1; a <= size.areas; ++a) {
      const std::string list = read_file(root / ("FILES/" + area_dir(a) + "/FILES.BBS"));
      write_file(root / ("lists/" + area_dir(a) + "/FILES.BBS"), list);
      floor_input += "FILES/" + area_dir(a) + " " + std::to_string(list.size()) + "\n" + list;
    }
    write_file(root / "floor.in", floor_input);
    const std::vector<std::string> copy = {"/bin/sh", "-c", "cp -r lists copy && cat lists/*/FILES.BBS"};
    const std::vector<std::string> run_floor = {floor, "floor.in"};

    Timing d, same, c, fl;
    for (int r = 0; r < runs; ++r) {
      make_stale(root, size);
      keep(&d, timed(run_delve, root.path(), env));
      make_stale(root, size);
      keep(&fl, timed(run_floor, root.path()));
      keep(&same, timed(run_delve, root.path(), env));  // the floor wrote DELVE's lists
      std::filesystem::remove_all(root / "copy", ec);
      keep(&c, timed(copy, root.path()));
    }
    if (!d.ok || !same.ok || !c.ok || !fl.ok) status = 1;
    const double changed = median(d.seconds);
    std::printf("%-7d %-6d %9.3f %9ld %8.3f %8.3f %8.3f %7.2f %7.2f %11.1f\n", size.areas, size.files, changed,
                d.peak_kib, median(same.seconds), median(c.seconds), median(fl.seconds),
                paired_ratio(d.seconds, c.seconds), paired_ratio(d.seconds, fl.seconds), 1e6 * changed / size.areas);
    std::fflush(stdout);
  }
  return status;
}
