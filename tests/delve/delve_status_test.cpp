// How a run ends, for a sysop who leaves DELVE to cron: every failure ends
// with status 3, says on the error stream which file failed and why, and a
// run that went on past failures says which areas it did; a file another
// program holds refuses the run before anything is written. --help and
// --version touch nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "common/version.h"
#include "delve/delve.h"
#include "platform/dos_file.h"
#include "tests/delve/delve_board.h"

namespace {

// A lock that another program holds, for as long as this lives.
struct HeldLock {
  int fd = -1;
  HeldLock(const std::string& path, DosLockKind kind) {
    fd = ::open(path.c_str(), kind == kDosLockShared ? O_RDONLY : O_RDWR);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(dos_lock(fd, kind), 0) << path;
  }
  ~HeldLock() { ::close(fd); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
};

// Every entry below a directory with what a run could change: a regular
// file's bytes, a directory (its entries made or removed show in its
// modification time), and each one's modification time.
struct Entry {
  std::string what;
  int64_t mtime_ns = 0;
  bool operator==(const Entry& o) const { return what == o.what && mtime_ns == o.mtime_ns; }
};
std::map<std::string, Entry> snapshot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::map<std::string, Entry> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    const std::string path = e.path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    Entry& entry = all[path.substr(dir.size() + 1)];
    entry.what = S_ISREG(st.st_mode) ? "file " + read_file(path) : S_ISDIR(st.st_mode) ? "dir" : "other";
    entry.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return all;
}

// The board after a run: the files in `changed` hold these bytes, and
// every other entry is as it was, bytes and modification time (but the
// directories that hold a changed file).
void expect_board(const std::map<std::string, Entry>& before, const std::map<std::string, Entry>& after,
                  const std::map<std::string, std::string>& changed) {
  const auto holds_changed = [&changed](const std::string& dir) {
    for (const auto& [path, bytes] : changed)
      if (path.compare(0, dir.size() + 1, dir + "/") == 0) return true;
    return false;
  };
  for (const auto& [path, bytes] : changed) {
    const auto it = after.find(path);
    EXPECT_TRUE(it != after.end() && it->second.what == "file " + bytes) << path;
  }
  for (const auto& [path, entry] : before) {
    if (changed.count(path) || (entry.what == "dir" && holds_changed(path))) continue;
    const auto it = after.find(path);
    EXPECT_TRUE(it != after.end() && it->second == entry) << path << " changed";
  }
  for (const auto& [path, entry] : after)
    EXPECT_TRUE(before.count(path) || changed.count(path)) << path << " is new";
}

constexpr uint8_t F = kFdbFile;
const std::string kOne = "ONE.ZIP        first\r\n", kTwo = "TWO.ZIP        second\r\n";
const std::string kArea1 = "processing area 1\nfilepath = `C:\\FILES\\ONE\\'\nONE.ZIP        first\n";
const std::string kArea2Head = "processing area 2\nfilepath = `C:\\FILES\\TWO\\'\n";
const std::string kIndexFailed = "processing area 1\n" + kNumberIndexOpenFailed + "processing area 2\n" +
                                 kNumberIndexOpenFailed;

// Both areas' new lists, each old one kept as FILES.BAK.
const std::map<std::string, std::string> kBothDone = {{"FILES/ONE/FILES.BBS", kOne},
                                                      {"FILES/ONE/FILES.BAK", "old one\r\n"},
                                                      {"FILES/TWO/FILES.BBS", kTwo},
                                                      {"FILES/TWO/FILES.BAK", "old two\r\n"}};
const std::map<std::string, std::string> kOneDone = {{"FILES/ONE/FILES.BBS", kOne},
                                                     {"FILES/ONE/FILES.BAK", "old one\r\n"}};

// Areas 1 and 2 (C:\FILES\ONE\ and C:\FILES\TWO\), one file each, each
// with an old list, run as "delve 1 2". A case may build area 2's entries,
// give it another download path, and change the board once it is written;
// "@/" in the error stream stands for drive C:'s host path.
TEST(DelveStatus, EveryFailureEndsWithStatus3AndSaysWhichFileAndWhy) {
  struct Case {
    const char* name;
    std::function<void(DelveBoard&, std::vector<std::unique_ptr<HeldLock>>*)> after_write;
    int status;
    std::string out;  // after the head
    std::string err;
    std::map<std::string, std::string> changed;
    const char* two_path = "C:\\FILES\\TWO\\";
    std::function<void(DelveBoard&)> area_two = nullptr;  // its entries (else one file)
  };
  const auto hold = [](const char* rel, DosLockKind kind) {
    return [rel, kind](DelveBoard& b, std::vector<std::unique_ptr<HeldLock>>* locks) {
      locks->push_back(std::make_unique<HeldLock>(b.host(rel), kind));
    };
  };
  const auto gone = [](const char* rel) {
    return [rel](DelveBoard& b, std::vector<std::unique_ptr<HeldLock>>*) { std::filesystem::remove_all(b.host(rel)); };
  };
  const auto held = [](const std::string& name, const std::string& host) {
    return std::make_pair("`C:\\" + name + "' is in use\n", "delve: @/" + host + ": in use by another program\n");
  };
  const auto [prm_out, prm_err] = held("BOARD\\MAIN.PRM", "BOARD/MAIN.PRM");
  const auto [fdx_out, fdx_err] = held("SYS\\NUMBER.FDX", "SYS/NUMBER.FDX");
  const auto [sys_out, sys_err] = held("SYS\\SYSFILE.DAT", "SYS/SysFile.Dat");
  const auto [adx_out, adx_err] = held("SYS\\filesbbs.adx", "SYS/filesbbs.adx");
  const auto [dat_out, dat_err] = held("SYS\\filesbbs.dat", "SYS/filesbbs.dat");
  const auto [bbs_out, bbs_err] = held("FILES\\TWO\\FILES.BBS", "FILES/TWO/FILES.BBS");
  const Case cases[] = {
      // Held exclusively by another program: refused before anything is written.
      {"parameter file in use", hold("BOARD/MAIN.PRM", kDosLockExclusive), 3, prm_out, prm_err, {}},
      {"NUMBER.FDX in use", hold("SYS/NUMBER.FDX", kDosLockExclusive), 3, fdx_out, fdx_err, {}},
      {"SysFile.Dat in use", hold("SYS/SysFile.Dat", kDosLockExclusive), 3, sys_out, sys_err, {}},
      {"filesbbs.adx in use", hold("SYS/filesbbs.adx", kDosLockExclusive), 3, adx_out, adx_err, {}},
      {"filesbbs.dat in use", hold("SYS/filesbbs.dat", kDosLockExclusive), 3, dat_out, dat_err, {}},
      // Held shared (another reader): the run goes through.
      {"every file read by another program too",
       [&](DelveBoard& b, std::vector<std::unique_ptr<HeldLock>>* locks) {
         for (const char* rel : {"BOARD/MAIN.PRM", "SYS/NUMBER.FDX", "SYS/SysFile.Dat", "SYS/filesbbs.adx",
                                 "SYS/filesbbs.dat"})
           hold(rel, kDosLockShared)(b, locks);
       },
       0, kArea1 + kArea2Head + "TWO.ZIP        second\n", "", kBothDone},
      // The run goes on as before, and fails.
      {"NUMBER.FDX missing", gone("SYS/NUMBER.FDX"), 3, kIndexFailed,
       "delve: @/SYS/NUMBER.FDX: No such file or directory\n"
       "delve: @/SYS/NUMBER.FDX: No such file or directory\n"
       "delve: areas done: none; failed: 1, 2\n",
       {}},
      {"NUMBER.FDX no index",
       [](DelveBoard& b, std::vector<std::unique_ptr<HeldLock>>*) { write_file(b.host("SYS/NUMBER.FDX"), "x"); }, 3,
       kIndexFailed,
       "delve: @/SYS/NUMBER.FDX: the index library: cannot open a btree file\n"
       "delve: @/SYS/NUMBER.FDX: the index library: cannot open a btree file\n"
       "delve: areas done: none; failed: 1, 2\n",
       {}},
      {"SysFile.Dat missing", gone("SYS/SysFile.Dat"), 3,
       "processing area 1\n\nFailed to open C:\\SYS\\SYSFILE.DAT\n"
       "processing area 2\n\nFailed to open C:\\SYS\\SYSFILE.DAT\n",
       "delve: @/SYS/SYSFILE.DAT: No such file or directory\n"
       "delve: @/SYS/SYSFILE.DAT: No such file or directory\n"
       "delve: areas done: none; failed: 1, 2\n",
       {}},
      {"area record past the end of SysFile.Dat",
       [](DelveBoard& b, std::vector<std::unique_ptr<HeldLock>>*) {
         write_number_index(b.host("SYS/NUMBER.FDX"), {{1, 0}, {2, 100000}});
       },
       3, kArea1 + "processing area 2\n\nNo file area record at offset 100000 of `C:\\SYS\\SYSFILE.DAT'\n",
       "delve: @/SYS/SysFile.Dat: the file ends before the record at offset 100000 is whole\n"
       "delve: areas done: 1; failed: 2\n",
       kOneDone},
      {"download path on a drive not mapped", nullptr, 3, kArea1 + "processing area 2\n",
       "delve: D:\\TWO\\: drive D: is not mapped (set WREN_DRIVE_D)\ndelve: areas done: 1; failed: 2\n", kOneDone,
       "D:\\TWO\\"},
      {"a walk that comes back", nullptr, 3,
       kArea1 + kArea2Head + "TWO.ZIP        second\n" +
           "\nArea 2: a continuation leads back to the entry at offset 69 of `C:\\SYS\\filesbbs.dat'; the list "
           "ends there\n",
       "delve: @/SYS/filesbbs.dat: the walk of area 2 comes back to the entry at offset 69; its list ends there\n"
       "delve: areas done: 1; failed: 2\n",
       kBothDone, "C:\\FILES\\TWO\\",
       [](DelveBoard& b) {
         const uint32_t two = b.db.add(FdbEntryBuilder(2, "TWO.ZIP", F).description("second"));
         b.db.link(two, two);
         b.db.add(FdbEntryBuilder(9, "PAD.ZIP", F));
         b.db.area(2, two);
       }},
      {"area directory missing", gone("FILES/TWO"), 3,
       kArea1 + kArea2Head + "Unable to open `C:\\FILES\\TWO\\FILES.BBS'\n",
       "No such file or directory\ndelve: @/FILES/TWO/FILES.BBS: No such file or directory\n"
       "delve: areas done: 1; failed: 2\n",
       kOneDone},
      {"a list another program holds", hold("FILES/TWO/FILES.BBS", kDosLockShared), 3,
       kArea1 + kArea2Head + bbs_out, bbs_err + "delve: areas done: 1; failed: 2\n",
       kOneDone},
      // An abnormal end.
      {"filesbbs.dat missing", gone("SYS/filesbbs.dat"), 3,
       "processing area 1\nfilepath = `C:\\FILES\\ONE\\'\nUnable to open `C:\\SYS\\filesbbs.dat'\n",
       "No such file or directory\ndelve: @/SYS/filesbbs.dat: No such file or directory\n"
       "delve: areas done: none; failed: 1\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DelveBoard b;
    b.area(1, "C:\\FILES\\ONE\\");
    b.area(2, c.two_path);
    b.one_file(1, "ONE.ZIP", "first");
    if (c.area_two)
      c.area_two(b);
    else
      b.one_file(2, "TWO.ZIP", "second");
    b.write();
    write_file(b.host("FILES/ONE/FILES.BBS"), "old one\r\n");
    write_file(b.host("FILES/TWO/FILES.BBS"), "old two\r\n");
    std::vector<std::unique_ptr<HeldLock>> locks;
    if (c.after_write) c.after_write(b, &locks);
    const auto before = snapshot(b.tree());

    RunResult r = b.run({"1", "2"});
    EXPECT_EQ(r.status, c.status);
    const bool has_head = c.name != std::string("parameter file in use");
    EXPECT_EQ(r.out, (has_head ? std::string(kDelveHead) : "DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n\n") +
                         c.out);
    std::string err = c.err;
    for (size_t at; (at = err.find("@/")) != std::string::npos;) err.replace(at, 2, b.host(""));
    EXPECT_EQ(r.err, err);
    expect_board(before, snapshot(b.tree()), c.changed);
  }
}

const std::string kUsage =
    std::string(kDelveUsage) + "DELVE --help\tThis text; DELVE --version: the version\n";

// --help and --version, wherever they stand, only say their text: a board
// whose lists every run (area 0 included) would write is left as it was.
TEST(DelveStatus, HelpAndVersionTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } const cases[] = {
      {{"--help"}, kUsage},
      {{"1", "--help", "0"}, kUsage},
      {{"--version"}, std::string("delve (wrenutil) ") + kWrenVersion + "\n"},
      {{"0", "--version"}, std::string("delve (wrenutil) ") + kWrenVersion + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    DelveBoard b;
    b.area(0, "C:\\FILES\\ZERO\\");
    b.area(1, "C:\\FILES\\ONE\\");
    b.one_file(0, "ZERO.ZIP", "zero");
    b.one_file(1, "ONE.ZIP", "first");
    b.write();
    write_file(b.host("FILES/ZERO/FILES.BBS"), "old zero\r\n");
    write_file(b.host("FILES/ONE/FILES.BBS"), "old one\r\n");
    const auto before = snapshot(b.tree());
    RunResult r = b.run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    expect_board(before, snapshot(b.tree()), {});
  }
}

// The summary's numbers: in order, runs of three or more as ranges, an
// area that failed once counted as failed.
TEST(DelveStatus, SummaryGivesRunsOfAreasAsRanges) {
  AreaOutcomes areas;
  EXPECT_EQ(areas_summary(areas), "");
  for (long area : {7L, 1L, 2L, 3L, 5L, 9L, 10L, 4294967294L}) mark_done(areas, area);
  mark_failed(areas, 4);
  mark_failed(areas, 5);
  mark_failed(areas, kNoArea);
  mark_done(areas, 4);
  EXPECT_EQ(areas_summary(areas), "areas done: 1-3, 7, 9, 10, 4294967294; failed: 4, 5");
  EXPECT_TRUE(run_failed(areas));
}

}  // namespace
