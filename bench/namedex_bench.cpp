// NAMEDEX on large user files, against sqlite3 building the same index
// three ways and against a floor, all in one sitting.
//
//   namedex_bench [--runs N] [--orders random,sorted] [--pin no,yes] [--cpu K]
//                 [--ways sqlite,threads,durable,floor,nosync] [--namedex PATH]
//                 [--sqlite3 PATH] [COUNT...]
//   (defaults: 5 runs; COUNT 10000 100000 1000000 2000000 4000000; both
//   orders; unpinned and pinned; every way but nosync; NAMEDEX at
//   ../bin/namedex beside this binary, sqlite3 at /usr/bin/sqlite3; pinned
//   runs on the last CPU this process may use)
//
// For each COUNT a user file of COUNT random, distinct "First Last" names is
// generated, in random and in sorted key order. NAMEDEX runs on it in a
// scratch directory (console to /dev/null). The references, each given the
// same user file or the same keys:
//   sqlite   sqlite3 runs CREATE UNIQUE INDEX ... (name COLLATE NOCASE,
//            offset) on a table already loaded with the keys and record
//            offsets (the load is not timed, as the user file is given to
//            NAMEDEX), on a fresh copy of the loaded database each time, with
//            journal_mode=OFF and synchronous=OFF, one thread;
//   threads  the same with PRAGMA threads=2: sqlite3's sorter may use two
//            helper threads beside its own, as NAMEDEX reads the user file on
//            two threads beside the inserting one (three in all);
//   durable  the same with journal_mode=TRUNCATE and synchronous=FULL: the
//            rollback journal and its syncs make the index outlast a power
//            cut once the command ends, as NAMEDEX's user.ndx does (in
//            DELETE mode the journal's unlink that commits is not synced
//            under FULL; TRUNCATE's truncation is);
//   floor    namedex_floor (beside this binary) reads the user file once,
//            sorts the keys NAMEDEX makes, writes as many bytes as user.ndx
//            and forces them to the disk;
//   nosync   NAMEDEX itself with libbench_no_sync.so preloaded (every sync
//            returns at once), when asked for.
// A row is run unpinned and pinned to one CPU (sched_setaffinity of this
// process, which every command it starts inherits). Each run of NAMEDEX is
// followed by one run of each reference, N times over; the row gives the
// median time of each, NAMEDEX's highest peak resident memory (from
// /usr/bin/time, which measures the command alone), and for each reference
// the median of the N ratios NAMEDEX / reference of the same round, with the
// size, depth and leaf fill of the index NAMEDEX wrote.

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CBT/cbtree.h"
#include "bench/timed_run.h"
#include "CBT/cbcheck.h"
#include "testkit/files.h"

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
  std::string first, last, key;  // key as NAMEDEX makes it: "Last, First"
};

std::vector<User> make_users(size_t n, std::mt19937_64& rng) {
  std::vector<User> users(n);
  for (size_t i = 0; i < n; ++i) {
    users[i].first = word_of(rng() % 4096, 4);
    users[i].last = word_of(i, 6);  // the surname makes every name distinct
    users[i].key = users[i].last + ", " + users[i].first;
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
    std::fprintf(f, "\"%s\",%zu\n", users[i].key.c_str(), i * kRecord);
  std::fclose(f);
}

// Size, depth and leaf fill of user.ndx, from the tree checker (given the
// bytes, as check_tree_file stops at 64 MiB); a fault found there is
// printed, since figures of a broken tree mean nothing.
struct IndexStats {
  uint64_t bytes = 0;
  TreeStats tree;
};

IndexStats index_stats(const std::string& path) {
  IndexStats st;
  const std::string file = read_file(path);
  st.bytes = file.size();
  std::string fault = check_tree_bytes(file, cbkeycmp_upper, &st.tree, {true, true});
  if (!fault.empty()) std::printf("user.ndx: %s\n", fault.c_str());
  return st;
}

std::string self_dir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

// The times of one command over the runs and its highest peak; a failed
// run marks the row.
struct Series {
  std::vector<double> seconds;
  long peak_kib = 0;
  bool failed = false;
  void add(const TimedRun& st, int ok_status) {
    if (st.status != ok_status) failed = true;
    seconds.push_back(st.seconds);
    peak_kib = std::max(peak_kib, st.peak_kib);
  }
};

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

bool has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

int main(int argc, char** argv) {
  std::string namedex = self_dir() + "/../bin/namedex";  // build/bench beside build/bin
  const std::string floor = self_dir() + "/namedex_floor";
  std::string sqlite = "/usr/bin/sqlite3";
  int runs = 5, cpu = -1;
  std::vector<std::string> orders = {"random", "sorted"}, pins = {"no", "yes"},
                           ways = {"sqlite", "threads", "durable", "floor"};
  const std::vector<std::string> all_ways = {"sqlite", "threads", "durable", "floor", "nosync"};
  std::vector<size_t> counts;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--namedex" && more) namedex = argv[++i];
    else if (a == "--sqlite3" && more) sqlite = argv[++i];
    else if (a == "--runs" && more) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--cpu" && more) cpu = std::atoi(argv[++i]);
    else if (a == "--orders" && more) orders = split(argv[++i]);
    else if (a == "--pin" && more) pins = split(argv[++i]);
    else if (a == "--ways" && more) ways = split(argv[++i]);
    else if (!a.empty() && a[0] != '-' && std::strtoul(a.c_str(), nullptr, 10) > 0)
      counts.push_back(std::strtoul(a.c_str(), nullptr, 10));
    else {
      std::fprintf(stderr, "usage: namedex_bench [--runs N] [--orders random,sorted] [--pin no,yes] [--cpu K]\n"
                           "  [--ways sqlite,threads,durable,floor,nosync] [--namedex PATH] [--sqlite3 PATH] [COUNT...]\n");
      return 2;
    }
  }
  for (const std::string& w : ways)
    if (!has(all_ways, w)) return std::fprintf(stderr, "namedex_bench: no way %s\n", w.c_str()), 2;
  if (counts.empty()) counts = {10000, 100000, 1000000, 2000000, 4000000};
  namedex = std::filesystem::absolute(namedex).string();  // runs in the scratch directory
  const std::string no_sync = self_dir() + "/libbench_no_sync.so";

  // Pinned runs: this process on one CPU while they run; its commands inherit it.
  cpu_set_t free_set;
  CPU_ZERO(&free_set);
  if (sched_getaffinity(0, sizeof free_set, &free_set) != 0) return 2;
  if (cpu < 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &free_set)) cpu = c;
  cpu_set_t pinned_set;
  CPU_ZERO(&pinned_set);
  CPU_SET(cpu, &pinned_set);

  char templ[] = "/tmp/namedex-bench-XXXXXX";
  if (!mkdtemp(templ)) return 2;
  const std::string dir = templ;
  const std::string user_dat = dir + "/user.dat", csv = dir + "/keys.csv", loaded = dir + "/loaded.db",
                    db = dir + "/users.db", floor_out = dir + "/floor.ndx";
  const std::string load_sql = "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
                               "CREATE TABLE users(name TEXT, offset INTEGER);\n.mode csv\n.import " +
                               csv + " users\n";
  const std::string create = "CREATE UNIQUE INDEX users_name ON users(name COLLATE NOCASE, offset);\n";
  const std::string plain = "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n";
  const std::map<std::string, std::string> sql = {
      {"sqlite", plain + create},
      {"threads", plain + "PRAGMA threads=2;\n" + create},
      {"durable", "PRAGMA journal_mode=TRUNCATE;\nPRAGMA synchronous=FULL;\n" + create}};

  std::printf("median of %d paired runs; r_WAY = median of namedex_s / WAY_s per run; pinned runs on CPU %d\n",
              runs, cpu);
  std::printf("%-8s %-6s %-3s %9s %9s", "users", "order", "pin", "namedex_s", "peak_KiB");
  for (const std::string& w : ways) std::printf(" %9s", (w + "_s").c_str());
  for (const std::string& w : ways) std::printf(" %9s", ("r_" + w).c_str());
  std::printf(" %10s %5s %9s\n", "index_B", "depth", "leaf_fill");
  int status = 0;
  for (size_t n : counts) {
    std::mt19937_64 rng(20240601);  // each count's users the same, whatever counts run before it
    std::vector<User> users = make_users(n, rng);
    std::shuffle(users.begin(), users.end(), rng);
    for (const std::string& order : orders) {
      if (order == "sorted")
        std::sort(users.begin(), users.end(), [](const User& a, const User& b) { return a.key < b.key; });
      write_user_file(user_dat, users);
      write_key_csv(csv, users);
      std::remove(loaded.c_str());
      Series setup;
      setup.add(run({sqlite, loaded}, dir, load_sql), 0);
      std::remove(csv.c_str());

      for (const std::string& pin : pins) {
        const bool pinned = pin == "yes";
        if (pinned && sched_setaffinity(0, sizeof pinned_set, &pinned_set) != 0) return 2;
        Series nd;
        std::map<std::string, Series> ref;
        uint64_t index_bytes = 0;
        for (int r = 0; r < runs; ++r) {
          std::remove((dir + "/user.ndx").c_str());
          nd.add(run({namedex}, dir), 1);
          std::error_code ec;
          index_bytes = std::filesystem::file_size(dir + "/user.ndx", ec);
          for (const std::string& w : ways) {
            if (w == "floor") {
              std::remove(floor_out.c_str());
              ref[w].add(run({floor, user_dat, floor_out, std::to_string(index_bytes)}, dir), 0);
            } else if (w == "nosync") {
              ref[w].add(run({namedex}, dir, "", no_sync), 1);
            } else {
              std::remove((db + "-journal").c_str());  // each run creates its journal
              std::filesystem::copy_file(loaded, db, std::filesystem::copy_options::overwrite_existing);
              ref[w].add(run({sqlite, db}, dir, sql.at(w)), 0);
            }
          }
        }
        if (pinned) sched_setaffinity(0, sizeof free_set, &free_set);
        IndexStats ix = index_stats(dir + "/user.ndx");
        bool failed = nd.failed || setup.failed;
        std::printf("%-8zu %-6s %-3s %9.3f %9ld", n, order.c_str(), pin.c_str(), median(nd.seconds), nd.peak_kib);
        for (const std::string& w : ways) std::printf(" %9.3f", median(ref[w].seconds));
        for (const std::string& w : ways) {
          std::printf(" %9.2f", paired_ratio(nd.seconds, ref[w].seconds));
          failed = failed || ref[w].failed;
        }
        std::printf(" %10llu %5d %9.3f%s\n", static_cast<unsigned long long>(ix.bytes), ix.tree.depth,
                    ix.tree.leaf_fill, failed ? "  (run failed)" : "");
        std::fflush(stdout);
        if (failed) status = 1;
      }
      std::remove(user_dat.c_str());
      for (const std::string& f : {db, db + "-journal", floor_out}) std::remove(f.c_str());
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
