// wrencheck on a large board, against reading the same files.
//
//   wrencheck_bench [--wrencheck PATH] [--runs N] [AREAS USERS]
//   (wrencheck defaults to ../bin/wrencheck beside this binary; the board
//   to 4000 areas, half file and half message areas, and 100000 users; N
//   paired rounds, default 5)
//
// The board is built once in a scratch directory (drive C:): the area
// files and their name indexes, a file database of 10 entries an area with
// FILES.BBS made by DELVE, a user file of the current form with user.ndx
// made by NAMEDEX, and an LREAD.DAT of 100 entries in every message area.
// Whole run: wall time and peak resident memory of the wrencheck process
// (from /usr/bin/time), in paired rounds with the reference, which reads
// every file the check reads (cat to /dev/null): medians over the rounds,
// the ratio the median of each round's wrencheck time over its reference's.
// Per check: the check core run in a fresh process of this binary
// (--checks), each check timed through the report's on_done hook from its
// start to the next check's (median of the runs), with the process's peak
// resident memory as it ends (checks run in order, so a peak is the
// highest up to that point).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
#include "formats/user_record.h"
#include "testkit/area_builder.h"
#include "testkit/filedb_builder.h"
#include "testkit/files.h"
#include "testkit/menu_builder.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"
#include "testkit/user_builder.h"
#include "wrencheck/check.h"

namespace fs = std::filesystem;

namespace {

std::string program_beside(const char* name) {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / name).string();
}

std::string numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%04d", prefix, n);
  return text;
}

void build_board(const std::string& root, int areas, int users, const std::string& bin) {
  const int file_areas = areas / 2, message_areas = areas - file_areas;
  PrmBuilder prm(18);
  prm.str(kPrmSystemPath, "C:\\SYS\\").str(kPrmLangDir, "C:\\LANG\\").str(kPrmLanguage, "ENGLISH");
  write_file(root + "/BBS.PRM", prm.bytes());
  MenuItemSpec item;
  item.prompt = "Read messages";
  item.command = 3;
  MenuSpec menu;
  menu.title = "Main";
  menu.items = {item, item};
  write_file(root + "/LANG/ENGLISH.MNU", build_menu_file({menu, menu}));

  std::string sysfile, sysmsg;
  std::vector<std::pair<std::string, int32_t>> file_names, message_names, numbers;
  FileDbBuilder db;
  for (int a = 0; a < file_areas; ++a) {
    const std::string name = numbered("Files ", a), dir = numbered("A", a);
    FareaBuilder f(name, uint16_t(a + 1), uint32_t(a + 1));
    f.text(kFtTitle, name).text(kFtDownloadPath, "C:\\FILES\\" + dir + "\\");
    numbers.push_back({number_fdx_key(a + 1), int32_t(sysfile.size())});
    sysfile += f.bytes();
    file_names.push_back({name, a + 1});
    make_dirs(root + "/FILES/" + dir);
    uint32_t first = 0;
    for (int e = 0; e < 10; ++e) {
      const uint32_t at = db.add(FdbEntryBuilder(uint16_t(a + 1), numbered("F", e) + ".ZIP", kFdbFile)
                                     .description("File " + std::to_string(e) + " of " + name));
      if (e == 0) first = at;
    }
    db.area(uint16_t(a + 1), first);
  }
  for (int a = 0; a < message_areas; ++a) {
    const std::string name = numbered("Messages ", a), dir = numbered("M", a);
    MareaBuilder m(name, uint16_t(a + 1), uint32_t(100000 + a));
    m.text(kMtPath, "C:\\MSGS\\" + dir + "\\");
    sysmsg += m.bytes();
    message_names.push_back({name, 100000 + a});
    std::string lread;
    for (int e = 0; e < 100; ++e) {
      uint8_t entry[8];
      put_le32(entry, uint32_t(1000 + (a * 7919 + e * 104729) % users));
      put_le16(entry + 4, uint16_t(e + 1));
      put_le16(entry + 6, uint16_t(e + 1));
      lread.append(reinterpret_cast<const char*>(entry), 8);
    }
    write_file(root + "/MSGS/" + dir + "/LREAD.DAT", lread);
  }
  std::sort(file_names.begin(), file_names.end());
  std::sort(message_names.begin(), message_names.end());
  write_file(root + "/SYS/SysFile.Dat", sysfile);
  write_file(root + "/SYS/SysMsg.Dat", sysmsg);
  write_file(root + "/SYS/NAME.FDX", area_index_bytes(file_names, 16));
  write_file(root + "/SYS/NAME.MDX", area_index_bytes(message_names, 16));
  write_file(root + "/SYS/NUMBER.FDX", area_index_bytes(numbers, 16));
  write_file(root + "/SYS/filesbbs.adx", db.adx());
  write_file(root + "/SYS/filesbbs.dat", db.dat());
  std::string user_file;
  user_file.reserve(size_t(users) * kUsrSize);
  for (int u = 0; u < users; ++u) {
    UserBuilder b(numbered("User ", u) + " " + numbered("Name", u % 9973));
    b.wren_marker().set32(kUsrCallerId, uint32_t(1000 + u));
    user_file += b.bytes();
  }
  write_file(root + "/SYS/USER.DAT", user_file);
  RunOptions o;
  o.env = {{"WREN_DRIVE_C", root}, {"WREN", "C:\\BBS"}};
  o.stdout_to_dev_null = true;
  o.cwd = root + "/SYS";
  run_program(bin + "/namedex", {"USER.DAT"}, o);
  o.cwd = root;
  run_program(bin + "/delve", {}, o);
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

long peak_kib() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

// --checks ROOT RUNS: run_checks on the board at ROOT, RUNS times; the
// median time of each check and the process's peak memory as it ends.
int run_each_check(const std::string& root, int runs) {
  ::setenv("WREN_DRIVE_C", root.c_str(), 1);
  if (::chdir(root.c_str()) != 0) return 2;
  std::vector<std::string> names;
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, long> peaks;
  int status = 0;
  for (int r = 0; r < runs; ++r) {
    const Report report = run_checks("BBS", [&](const Check& c, double seconds) {
      if (!times.count(c.name)) names.push_back(c.name);
      times[c.name].push_back(seconds);
      if (r == 0) peaks[c.name] = peak_kib();
    });
    status = std::max(status, report.status());
  }
  std::printf("%-22s %9s %14s\n", "check", "time_s", "peak_KiB_after");
  for (const std::string& name : names)
    std::printf("%-22s %9.4f %14ld\n", name.c_str(), median(times[name]), peaks[name]);
  return status;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--checks") return run_each_check(argv[2], std::max(1, std::atoi(argv[3])));
  std::string wrencheck = program_beside("wrencheck");
  int runs = 5, areas = 4000, users = 100000;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--wrencheck" && i + 1 < argc)
      wrencheck = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (std::atoi(argv[i]) > 0)
      sizes.push_back(std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "usage: wrencheck_bench [--wrencheck PATH] [--runs N] [AREAS USERS]\n");
      return 2;
    }
  }
  if (sizes.size() == 2) areas = sizes[0], users = sizes[1];
  TempDir t;
  const std::string root = t.path();
  const std::string bin = fs::path(wrencheck).parent_path().string();
  build_board(root, areas, users, bin);

  RunOptions o;
  o.cwd = root;
  o.env = {{"WREN_DRIVE_C", root}};
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename() != "FILES.BAK" && e.path().extension() != ".ZIP")
      files.push_back(e.path().string());
  std::vector<std::string> cat = {"/bin/sh", "-c", "cat \"$@\" > /dev/null", "cat"};
  cat.insert(cat.end(), files.begin(), files.end());
  // Paired rounds: wrencheck, then the reference; medians over the rounds,
  // the ratio the median of each round's own.
  std::vector<double> check_s, read_s, ratios;
  std::vector<long> peaks;
  for (int r = 0; r < runs; ++r) {
    const TimedRun c = timed_run({wrencheck, "BBS"}, o);
    if (c.status != 0) std::fprintf(stderr, "wrencheck: status %d\n%s", c.status, c.err.c_str());
    const TimedRun d = timed_run(cat, o);
    check_s.push_back(c.seconds);
    read_s.push_back(d.seconds);
    ratios.push_back(c.seconds / d.seconds);
    peaks.push_back(c.peak_kib);
  }
  std::printf("%-7s %-7s %11s %9s %7s %9s\n", "areas", "users", "wrencheck_s", "peak_KiB", "read_s", "ratio");
  std::printf("%-7d %-7d %11.3f %9ld %7.3f %9.2f\n\n", areas, users, median(check_s), median(peaks), median(read_s),
              median(ratios));

  // Per check: the check core in a process of its own (this one holds the
  // board it built), the median of the runs for each check.
  RunResult each = run_program(self_path(), {"--checks", root, std::to_string(runs)}, o);
  std::printf("%s", each.out.c_str());
  if (each.status != 0) std::fprintf(stderr, "%s", each.err.c_str());
  return 0;
}
