#include "platform/dos_dir_cache.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Folded byte order; 0 when the names differ only in letter case.
int folded_cmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = fold(static_cast<unsigned char>(*a));
    unsigned char y = fold(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// One directory's names, NUL-terminated in one block, and their offsets.
// The lookup that reads a directory is answered on the way; the offsets are
// sorted (by folded order, case variants by byte order, so the first variant
// found is the one a lookup takes) when a second lookup comes.
struct Listing {
  std::string key;  // absolute directory path
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::string names;
  std::vector<uint32_t> order;
  bool sorted = false;
  size_t bytes() const { return key.size() + names.size() + order.size() * sizeof(uint32_t) + 64; }
};

// What a single pass over a directory finds for one name.
struct Match {
  bool exact = false;
  std::string best;  // first case variant in byte order
  void see(const std::string& want, const char* name) {
    if (exact || folded_cmp(want.c_str(), name) != 0) return;
    if (want == name)
      exact = true;
    else if (best.empty() || std::strcmp(name, best.c_str()) < 0)
      best = name;
  }
  bool result(const std::string& want, std::string* stored) const {
    if (!exact && best.empty()) return false;
    *stored = exact ? want : best;
    return true;
  }
};

std::list<Listing> lru;  // most recently used first
std::unordered_map<std::string, std::list<Listing>::iterator> by_key;
size_t kept_bytes = 0;
size_t budget = kDirCacheBudget;
size_t reads = 0;

std::string absolute_key(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return std::string();
  return std::string(cwd) + "/" + dir;
}

bool same_state(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
         l.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void drop(std::list<Listing>::iterator it) {
  kept_bytes -= it->bytes();
  by_key.erase(it->key);
  lru.erase(it);
}

// Reads the directory into `l`, looking for `want` on the way. False when
// the listing outgrows the budget (then only `match` is filled in) or the
// directory cannot be read.
bool read_listing(const std::string& dir, const std::string& want, Listing* l, Match* match) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  ++reads;
  bool fits = true;
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    match->see(want, name);
    if (!fits) continue;
    l->order.push_back(uint32_t(l->names.size()));
    l->names.append(name, std::strlen(name) + 1);
    if (l->bytes() > budget) {
      fits = false;
      l->names = std::string();
      l->order = std::vector<uint32_t>();
    }
  }
  closedir(d);
  return fits;
}

bool listing_match(Listing& l, const std::string& want, std::string* stored) {
  const char* base = l.names.c_str();
  if (!l.sorted) {
    std::sort(l.order.begin(), l.order.end(), [base](uint32_t a, uint32_t b) {
      int c = folded_cmp(base + a, base + b);
      return c != 0 ? c < 0 : std::strcmp(base + a, base + b) < 0;
    });
    l.sorted = true;
  }
  auto it = std::lower_bound(l.order.begin(), l.order.end(), want, [base](uint32_t a, const std::string& w) {
    return folded_cmp(base + a, w.c_str()) < 0;
  });
  Match m;
  for (; it != l.order.end() && folded_cmp(base + *it, want.c_str()) == 0 && !m.exact; ++it)
    m.see(want, base + *it);
  return m.result(want, stored);
}

}  // namespace

bool dir_cache_match(const std::string& dir, const std::string& want, std::string* stored) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::string key = absolute_key(dir);
  if (auto found = by_key.find(key); found != by_key.end()) {
    if (same_state(*found->second, st)) {
      lru.splice(lru.begin(), lru, found->second);
      return listing_match(lru.front(), want, stored);
    }
    drop(found->second);
  }
  Listing l;
  l.key = key;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  l.mtime = st.st_mtim;
  Match m;
  if (read_listing(dir, want, &l, &m) && !key.empty()) {
    kept_bytes += l.bytes();
    lru.push_front(std::move(l));
    by_key[key] = lru.begin();
    while (kept_bytes > budget && lru.size() > 1) drop(std::prev(lru.end()));
  }
  return m.result(want, stored);
}

void dir_cache_forget(const std::string& dir) {
  if (by_key.empty()) return;
  if (auto found = by_key.find(absolute_key(dir)); found != by_key.end()) drop(found->second);
}

size_t dir_cache_bytes() { return kept_bytes; }

size_t dir_cache_reads() { return reads; }

void dir_cache_set_budget(size_t bytes) {
  budget = bytes ? bytes : kDirCacheBudget;
  while (!lru.empty() && kept_bytes > budget) drop(std::prev(lru.end()));
}
