#include "platform/dos_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos_dir_cache.h"

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A DOS path taken apart: the host directory it starts from and its
// components, with "." and ".." already applied.
struct DosPath {
  std::string base;                // "" = current directory, else ends in '/'
  std::vector<std::string> parts;  // leading ".." only in a relative path
  bool dir = false;                // names a directory: keeps a trailing '/'
  bool empty = true;               // no component at all was given
};

DosPath split(const std::string& dos_path) {
  DosPath p;
  std::string rest = dos_path;
  bool rooted = false;  // ".." stops at the base: the root of a drive
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    std::string var = "WREN_DRIVE_";
    var += fold(rest[0]);
    rest.erase(0, 2);
    if (const char* mapped = std::getenv(var.c_str()); mapped && *mapped) {
      p.base = mapped;
      if (!is_sep(p.base.back())) p.base += '/';
      rooted = true;
    }
  }
  if (p.base.empty() && !rest.empty() && is_sep(rest[0])) {
    p.base = "/";
    rooted = true;
  }

  std::string last;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = at;
    while (end < rest.size() && !is_sep(rest[end])) ++end;
    std::string part = rest.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    p.empty = false;
    last = part;
    if (part == ".") continue;
    if (part != "..")
      p.parts.push_back(part);
    else if (!p.parts.empty() && p.parts.back() != "..")
      p.parts.pop_back();
    else if (!rooted)
      p.parts.push_back(part);  // DOS: the current directory's parent
  }
  p.dir = (!rest.empty() && is_sep(rest.back())) || last == "." || last == "..";
  return p;
}

// The stored spelling of `want` in host directory `dir`. False when there is
// no such entry: nothing below it exists, so the rest keeps its spelling.
// `dir_st` is the directory's stat when just taken; `tried` says the spelling
// given is known not to exist; `last` that nothing follows, so whether the
// stored name leads anywhere does not matter.
bool resolve_component(const std::string& dir, const struct stat* dir_st, const std::string& want,
                       bool tried, bool last, std::string* name) {
  struct stat st;
  *name = want;
  if (!tried && stat((dir + want).c_str(), &st) == 0) return true;
  if (!dir_cache_match(dir, want, name, dir_st)) return false;
  return last || stat((dir + *name).c_str(), &st) == 0;
}

// The path as spelled, without the trailing '/' of a directory.
std::string spelled(const DosPath& p) {
  std::string exact = p.base;
  for (size_t i = 0; i < p.parts.size(); ++i) exact += p.parts[i] + (i + 1 < p.parts.size() ? "/" : "");
  return exact;
}

}  // namespace

std::string dos_spelled_path(const std::string& dos_path) {
  DosPath p = split(dos_path);
  if (p.parts.empty()) return p.base.empty() && !p.empty ? "./" : p.base;
  return p.dir ? spelled(p) + '/' : spelled(p);
}

std::string dos_name_to_create(const std::string& dir, const std::string& name) {
  std::string stored;
  return dir_cache_match(dir, name, &stored) ? stored : name;
}

std::string dos_host_path(const std::string& dos_path) {
  DosPath p = split(dos_path);
  size_t n = p.parts.size();
  if (n == 0) return p.base.empty() && !p.empty ? "./" : p.base;

  // The path as spelled names an entry in most lookups: one stat settles it.
  std::string exact = spelled(p);
  struct stat st;
  if (stat(exact.c_str(), &st) == 0) return p.dir ? exact + '/' : exact;

  // Otherwise match from the parent when that exists as spelled, else from
  // the start, component by component.
  std::string host = p.base;
  size_t from = 0;
  std::string parent = exact.substr(0, exact.size() - p.parts.back().size());
  if (n > 1 && stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    host = parent;
    from = n - 1;
  }
  bool matching = true;
  for (size_t i = from; i < n; ++i) {
    std::string name = p.parts[i];
    const struct stat* dir_st = i == from && from > 0 ? &st : nullptr;  // the parent's, above
    if (matching)
      matching = resolve_component(host, dir_st, p.parts[i], i == from && from + 1 == n, i + 1 == n, &name);
    host += name;
    if (i + 1 < n || p.dir) host += '/';
  }
  return host;
}

namespace {

// The directory part (ending in '/', or "" for the current directory) and
// the last name of a host path.
void split_host(const std::string& host_path, std::string* dir, std::string* name) {
  std::string path = host_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t cut = path.rfind('/');
  *dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

// `gone` and `made` are host paths, either empty.
void note_change(const std::string& gone, const std::string& made) {
  int saved = errno;  // callers report the errno of the change itself
  std::string gone_dir, gone_name, made_dir, made_name;
  if (!gone.empty()) split_host(gone, &gone_dir, &gone_name);
  if (!made.empty()) split_host(made, &made_dir, &made_name);
  if (!gone.empty() && !made.empty() && gone_dir == made_dir) {
    dir_cache_renamed(gone_dir, gone_name, made_name);
  } else {
    if (!gone.empty()) dir_cache_changed(gone_dir, gone_name, false);
    if (!made.empty()) dir_cache_changed(made_dir, made_name, true);
  }
  errno = saved;
}

}  // namespace

void dos_entry_made(const std::string& host_path) { note_change(std::string(), host_path); }

void dos_entry_gone(const std::string& host_path) { note_change(host_path, std::string()); }

void dos_entry_renamed(const std::string& host_from, const std::string& host_to) {
  note_change(host_from, host_to);
}

bool dos_find_file(const std::string& dos_path, DosDirEntry* entry) {
  std::string host = dos_host_path(dos_path);
  if (host.empty() || host.back() == '/') return false;
  size_t slash = host.rfind('/');
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  if (name.empty() || name[0] == '.') return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (entry) {
    entry->name = name;
    entry->size = uint64_t(st.st_size);
  }
  return true;
}

bool dos_exists(const std::string& dos_path) {
  struct stat st;
  std::string host = dos_host_path(dos_path);
  return !host.empty() && stat(host.c_str(), &st) == 0;
}

std::string dos_dir_part(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
