// NAMEDEX on large user files, against sqlite3 building the same index.
//
//   namedex_bench [--namedex PATH] [--sqlite3 PATH] [--runs N] [COUNT...]
//   (NAMEDEX defaults to ../bin/namedex beside this binary, sqlite3 to
//   /usr/bin/sqlite3; 5 runs; COUNT 100000 and 1000000)
//
// For each COUNT a user file of COUNT random, distinct "First Last" names is
// generated, in random and in sorted key order. NAMEDEX runs on it in a
// scratch directory (console to /dev/null). The reference is sqlite3 given
// the same keys and items already loaded into a table (the load is not
// timed, as the user file is given to NAMEDEX): it runs
// CREATE UNIQUE INDEX ... (name COLLATE NOCASE, offset) with no journal and
// no sync, on a fresh copy of the loaded database each time. The two
// alternate N times; the best wall time of each, the highest peak resident
// memory of each (from /usr/bin/time, which measures the child alone) and
// the ratio of the best times are printed, with the size, depth and leaf
// fill of the index NAMEDEX wrote. With libbench_no_sync.so beside this
// binary, NAMEDEX also runs N times with it preloaded (every sync returns at
// once): nosync_s is its best time, what NAMEDEX takes when it need not wait
// for user.ndx to reach the disk (sqlite3 is run without syncs throughout).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CBT/cbtree.h"
#include "bench/timed_run.h"
#include "CBT/cbcheck.h"

namespace {

constexpr size_t kRecord = 1024;

// One run of `command` in `cwd`, with `sql` on its standard input and
// `preload` (a library path, or empty) preloaded.
TimedRun run(const std::vector<std::string>& command, const std::string& cwd, const std::string& sql = "",
             const std::string& preload = "") {
  RunOptions opt;
  opt.cwd = cwd;
  opt.stdin_bytes = sql;
  if (!preload.empty()) opt.env = {{"LD_PRELOAD", preload}};
  return timed_run(command, opt);
}

// Letters from a number: distinct numbers give distinct (case-folded) words.
std::string word_of(uint64_t n, size_t min_len) {
  static const char* const kSyllables[] = {"ba", "ke", "li", "mo", "nu", "ra", "se", "ti", "vo", "wy",
                                           "da", "fe", "gi", "ho", "ju", "pa"};
  std::string w;
  do {
    w += kSyllables[n % 16];
    n /= 16;
  } while (n != 0 || w.size() < min_len);
  w[0] = char(w[0] - 'a' + 'A');
  return w;
}

struct User {
  std::string first, last;
  std::string key() const { return last + ", " + first; }
};

std::vector<User> make_users(size_t n, std::mt19937_64& rng) {
  std::vector<User> users(n);
  for (size_t i = 0; i < n; ++i) {
    users[i].first = word_of(rng() % 4096, 4);
    users[i].last = word_of(i, 6);  // the surname makes every name distinct
  }
  return users;
}

void write_user_file(const std::string& path, const std::vector<User>& users) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(2);
  std::vector<uint8_t> rec(kRecord);
  for (const User& u : users) {
    std::fill(rec.begin(), rec.end(), 0);
    std::string name = u.first + " " + u.last;
    std::memcpy(rec.data(), name.data(), std::min(name.size(), size_t(35)));
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  std::fclose(f);
}

void write_key_csv(const std::string& path, const std::vector<User>& users) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(2);
  for (size_t i = 0; i < users.size(); ++i)
    std::fprintf(f, "\"%s\",%zu\n", users[i].key().c_str(), i * kRecord);
  std::fclose(f);
}

// Size, depth and leaf fill of user.ndx, from the tree checker; a fault found
// there is printed, since figures of a broken tree mean nothing.
struct IndexStats {
  uint64_t bytes = 0;
  TreeStats tree;
};

IndexStats index_stats(const std::string& path) {
  IndexStats st;
  std::error_code ec;
  st.bytes = std::filesystem::file_size(path, ec);
  std::string fault = check_tree_file(path, cbkeycmp_upper, &st.tree, {true, true});
  if (!fault.empty()) std::printf("user.ndx: %s\n", fault.c_str());
  return st;
}

std::string self_dir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// Best time and highest peak over the runs; a failed run marks the row.
struct Best {
  double seconds = 0;
  long peak_kib = 0;
  bool failed = false;
  void add(const TimedRun& st, int ok_status) {
    if (st.status != ok_status) failed = true;
    if (seconds == 0 || st.seconds < seconds) seconds = st.seconds;
    peak_kib = std::max(peak_kib, st.peak_kib);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string namedex = self_dir() + "/../bin/namedex";  // build/bench beside build/bin
  std::string sqlite = "/usr/bin/sqlite3";
  int runs = 5;
  std::vector<size_t> counts;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--namedex" && i + 1 < argc) namedex = argv[++i];
    else if (a == "--sqlite3" && i + 1 < argc) sqlite = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else counts.push_back(std::strtoul(a.c_str(), nullptr, 10));
  }
  if (counts.empty()) counts = {100000, 1000000};
  namedex = std::filesystem::absolute(namedex).string();  // runs in the scratch directory
  std::string no_sync = self_dir() + "/libbench_no_sync.so";
  if (!std::filesystem::exists(no_sync)) no_sync.clear();

  char templ[] = "/tmp/namedex-bench-XXXXXX";
  if (!mkdtemp(templ)) return 2;
  const std::string dir = templ;
  const std::string user_dat = dir + "/user.dat", csv = dir + "/keys.csv", loaded = dir + "/loaded.db",
                    db = dir + "/users.db";
  const std::string load_sql = "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
                               "CREATE TABLE users(name TEXT, offset INTEGER);\n.mode csv\n.import " +
                               csv + " users\n";
  const std::string index_sql = "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
                                "CREATE UNIQUE INDEX users_name ON users(name COLLATE NOCASE, offset);\n";

  std::printf("best of %d runs\n", runs);
  std::printf("%-9s %-7s %9s %10s %9s %10s %6s %9s %11s %6s %9s\n", "users", "order", "namedex_s", "peak_KiB",
              "sqlite_s", "sqlite_KiB", "ratio", "nosync_s", "index_B", "depth", "leaf_fill");
  std::mt19937_64 rng(20240601);
  for (size_t n : counts) {
    std::vector<User> users = make_users(n, rng);
    std::shuffle(users.begin(), users.end(), rng);
    for (const char* order : {"random", "sorted"}) {
      if (std::strcmp(order, "sorted") == 0)
        std::sort(users.begin(), users.end(), [](const User& a, const User& b) { return a.key() < b.key(); });
      write_user_file(user_dat, users);
      write_key_csv(csv, users);
      std::remove(loaded.c_str());
      Best setup;
      setup.add(run({sqlite, loaded}, dir, load_sql), 0);
      std::remove(csv.c_str());

      Best nd, sq, ns;
      for (int r = 0; r < runs; ++r) {
        std::remove((dir + "/user.ndx").c_str());
        nd.add(run({namedex}, dir), 1);
        std::filesystem::copy_file(loaded, db, std::filesystem::copy_options::overwrite_existing);
        sq.add(run({sqlite, db}, dir, index_sql), 0);
        if (!no_sync.empty()) ns.add(run({namedex}, dir, "", no_sync), 1);
      }
      IndexStats ix = index_stats(dir + "/user.ndx");
      std::remove(user_dat.c_str());
      std::remove(db.c_str());

      std::printf("%-9zu %-7s %9.3f %10ld %9.3f %10ld %6.2f %9.3f %11llu %6d %9.3f%s\n", n, order, nd.seconds,
                  nd.peak_kib, sq.seconds, sq.peak_kib, sq.seconds > 0 ? nd.seconds / sq.seconds : 0.0,
                  ns.seconds, static_cast<unsigned long long>(ix.bytes), ix.tree.depth, ix.tree.leaf_fill,
                  nd.failed || sq.failed || setup.failed || ns.failed ? "  (run failed)" : "");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
