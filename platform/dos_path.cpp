#include "platform/dos_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos_dir_cache.h"

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool has_drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The directory WREN_DRIVE_<letter> maps, or "".
std::string drive_mapping(char letter) {
  std::string var = "WREN_DRIVE_";
  var += char(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  const char* mapped = std::getenv(var.c_str());
  return mapped ? mapped : "";
}

// realpath(3) as a string; "" when the path cannot be resolved.
std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// True when real path `path` is `root` or lies below it.
bool below(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// The mapped drive whose directory holds the current directory (the
// deepest), with the current directory's place in it ("" for its root, else
// "\A\B"). False when none does.
bool current_drive(char* letter, std::string* rel, std::string* root) {
  const std::string cwd = real_path(".");
  size_t best = 0;
  bool found = false;
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string mapped = drive_mapping(d);
    if (mapped.empty()) continue;
    const std::string real = real_path(mapped);
    if (real.empty() || !below(cwd, real) || (found && real.size() <= best)) continue;
    found = true;
    best = real.size();
    *letter = d;
    *root = real;
    std::string tail = real == "/" ? cwd : cwd.substr(real.size());
    for (char& c : tail)
      if (c == '/') c = '\\';
    *rel = tail == "\\" ? "" : tail;
  }
  return found;
}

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

bool dos_board_path(const std::string& stored, std::string* out, std::string* why) {
  if (has_drive(stored)) {
    const char letter = fold(stored[0]);
    if (drive_mapping(letter).empty()) {
      *why = std::string("drive ") + letter + ": is not mapped (set WREN_DRIVE_" + letter + ")";
      return false;
    }
    *out = stored;
    return true;
  }
  char letter = 0;
  std::string rel, root;
  if (!current_drive(&letter, &rel, &root)) {
    *why = "no drive given and the current directory lies on no mapped drive (set WREN_DRIVE_C or cd into the board)";
    return false;
  }
  const bool rooted = !stored.empty() && is_sep(stored[0]);
  *out = std::string(1, letter) + ":" + (rooted ? stored : rel + "\\" + stored);
  return true;
}

// The real path of a drive's mapped directory, found once per mapping: a
// run replaces many files on one drive.
std::string mapped_root(char letter) {
  static std::string mapped[26], real[26];
  const int at = fold(letter) - 'A';
  const std::string now = drive_mapping(letter);
  if (now.empty()) return std::string();
  if (now != mapped[at] || real[at].empty()) {
    mapped[at] = now;
    real[at] = real_path(now);
  }
  return real[at];
}

std::string dos_drive_root(const std::string& dos_path) {
  if (has_drive(dos_path)) return mapped_root(dos_path[0]);
  // A path with no drive: the mapped drive that holds its directory, else
  // that directory alone.
  std::string dir_part = dos_dir_part(dos_path);
  const std::string dir = real_path(dir_part.empty() ? "." : dos_host_path(dir_part));
  if (dir.empty()) return std::string();
  std::string deepest;
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string mapped = drive_mapping(d);
    const std::string real = mapped.empty() ? std::string() : real_path(mapped);
    if (!real.empty() && below(dir, real) && real.size() > deepest.size()) deepest = real;
  }
  return deepest.empty() ? dir : deepest;
}

bool dos_host_inside(const std::string& host_path, const std::string& root) {
  if (root.empty()) return true;
  // The deepest part of the path that exists, resolved; what follows it
  // does not exist yet and so holds no symlink.
  std::string path = host_path.empty() ? "." : host_path;
  std::string tail;
  for (;;) {
    const std::string real = real_path(path);
    if (!real.empty()) {
      // A ".." in what does not exist yet could still climb.
      if ((tail + "/").find("/../") != std::string::npos) return false;
      return below(real, root);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) {
      tail = "/" + path + tail;
      path = ".";
    } else if (cut == 0) {
      return false;  // nothing of it exists, not even the root
    } else {
      tail = path.substr(cut) + tail;
      path = path.substr(0, cut);
    }
  }
}

bool dos_real_path_inside(const std::string& real, const std::string& root) {
  return root.empty() || below(real, root);
}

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
