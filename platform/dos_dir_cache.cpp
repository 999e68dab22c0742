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

// Lookups a listing answers by scanning its names before they are sorted:
// most listings serve a lookup or two before this process changes them.
constexpr unsigned kScansBeforeSort = 4;

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Folded byte order; 0 when the names differ only in letter case.
int folded_cmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = fold(static_cast<unsigned char>(*a));
    unsigned char y = fold(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x < y ? -1 : x > y ? 1 : 0;
  }
}

// Folded order, case variants in byte order: the first variant of a name in
// this order is the one a lookup takes.
bool comes_before(const char* a, const char* b) {
  int c = folded_cmp(a, b);
  return c != 0 ? c < 0 : std::strcmp(a, b) < 0;
}

// One directory's names, NUL-terminated in one block (a name taken away
// leaves its bytes behind), and the offsets of the names it holds.
struct Listing {
  std::string key;  // absolute directory path
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::string names;
  std::vector<uint32_t> order;
  bool sorted = false;  // `order` in comes_before order
  unsigned scans = 0;
  size_t bytes() const { return key.capacity() + names.capacity() + order.capacity() * sizeof(uint32_t) + 128; }
  const char* at(uint32_t offset) const { return names.c_str() + offset; }
};

// What a pass over names finds for one name.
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

void drop(std::list<Listing>::iterator it) {
  kept_bytes -= it->bytes();
  by_key.erase(it->key);
  lru.erase(it);
}

void drop_least_used() {
  while (kept_bytes > budget && !lru.empty()) drop(std::prev(lru.end()));
}

void take_state(Listing* l, const struct stat& st) {
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->mtime = st.st_mtim;
}

bool same_state(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
         l.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The kept listing of `dir`, or null.
Listing* kept(const std::string& dir, std::list<Listing>::iterator* it) {
  if (by_key.empty()) return nullptr;
  auto found = by_key.find(absolute_key(dir));
  if (found == by_key.end()) return nullptr;
  *it = found->second;
  return &*found->second;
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

// The first offset in sorted `order` whose name is not folded-below `name`.
std::vector<uint32_t>::iterator first_variant(Listing& l, const char* name) {
  return std::lower_bound(l.order.begin(), l.order.end(), name,
                          [&l](uint32_t a, const char* w) { return folded_cmp(l.at(a), w) < 0; });
}

bool listing_match(Listing& l, const std::string& want, std::string* stored) {
  if (!l.sorted && ++l.scans > kScansBeforeSort) {
    std::sort(l.order.begin(), l.order.end(), [&l](uint32_t a, uint32_t b) { return comes_before(l.at(a), l.at(b)); });
    l.sorted = true;
  }
  Match m;
  if (!l.sorted) {
    for (uint32_t offset : l.order) m.see(want, l.at(offset));
    return m.result(want, stored);
  }
  for (auto it = first_variant(l, want.c_str());
       it != l.order.end() && folded_cmp(l.at(*it), want.c_str()) == 0 && !m.exact; ++it)
    m.see(want, l.at(*it));
  return m.result(want, stored);
}

// Where the name is in `order`, or end.
std::vector<uint32_t>::iterator find_name(Listing& l, const std::string& name) {
  if (!l.sorted)
    return std::find_if(l.order.begin(), l.order.end(), [&](uint32_t a) { return name == l.at(a); });
  auto it = first_variant(l, name.c_str());
  while (it != l.order.end() && folded_cmp(l.at(*it), name.c_str()) == 0 && name != l.at(*it)) ++it;
  return it != l.order.end() && name == l.at(*it) ? it : l.order.end();
}

void add_name(Listing& l, const std::string& name) {
  if (find_name(l, name) != l.order.end()) return;
  uint32_t offset = uint32_t(l.names.size());
  l.names.append(name.c_str(), name.size() + 1);
  auto at = l.sorted ? std::upper_bound(l.order.begin(), l.order.end(), offset,
                                        [&l](uint32_t a, uint32_t b) { return comes_before(l.at(a), l.at(b)); })
                     : l.order.end();
  l.order.insert(at, offset);
}

}  // namespace

bool dir_cache_match(const std::string& dir, const std::string& want, std::string* stored,
                     const struct stat* dir_st) {
  struct stat st;
  if (dir_st)
    st = *dir_st;
  else if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0)
    return false;
  if (!S_ISDIR(st.st_mode)) return false;
  std::list<Listing>::iterator it;
  if (Listing* l = kept(dir, &it)) {
    if (same_state(*l, st)) {
      lru.splice(lru.begin(), lru, it);
      return listing_match(*l, want, stored);
    }
    drop(it);
  }
  Listing l;
  l.key = absolute_key(dir);
  take_state(&l, st);
  Match m;
  if (read_listing(dir, want, &l, &m) && !l.key.empty()) {
    kept_bytes += l.bytes();
    lru.push_front(std::move(l));
    by_key[lru.front().key] = lru.begin();
    drop_least_used();
  }
  return m.result(want, stored);
}

namespace {

// Writes this process's own change into the kept listing of `dir`: `gone`
// taken away, `made` added (either may be null), then the directory's state
// as the change left it, so the change does not count as one from outside.
void apply_change(const std::string& dir, const std::string* gone, const std::string* made) {
  std::list<Listing>::iterator it;
  Listing* l = kept(dir, &it);
  if (!l) return;
  const auto bad = [](const std::string* name) {
    return name && (name->empty() || name->find('\0') != std::string::npos);
  };
  struct stat st;
  if (bad(gone) || bad(made) || stat(dir.empty() ? "." : dir.c_str(), &st) != 0) {
    drop(it);
    return;
  }
  kept_bytes -= l->bytes();
  if (gone)
    if (auto at = find_name(*l, *gone); at != l->order.end()) l->order.erase(at);
  if (made) add_name(*l, *made);
  take_state(l, st);
  kept_bytes += l->bytes();
  lru.splice(lru.begin(), lru, it);
  drop_least_used();
}

}  // namespace

void dir_cache_changed(const std::string& dir, const std::string& name, bool added) {
  apply_change(dir, added ? nullptr : &name, added ? &name : nullptr);
}

void dir_cache_renamed(const std::string& dir, const std::string& from, const std::string& to) {
  apply_change(dir, &from, &to);
}

size_t dir_cache_bytes() { return kept_bytes; }

size_t dir_cache_reads() { return reads; }

void dir_cache_set_budget(size_t bytes) {
  budget = bytes ? bytes : kDirCacheBudget;
  drop_least_used();
}
