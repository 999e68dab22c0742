#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool same_folded(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The stored name in `dir` that matches `want` without regard to case, or
// `want` itself when there is none.
std::string match_component(const std::string& dir, const std::string& want) {
  if (want == "." || want == "..") return want;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return want;
  std::string best;
  bool exact = false;
  while (dirent* e = readdir(d)) {
    if (!same_folded(want, e->d_name)) continue;
    if (want == e->d_name) {
      exact = true;
      break;
    }
    if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  closedir(d);
  if (exact || best.empty()) return want;
  return best;
}

}  // namespace

std::string dos_host_path(const std::string& dos_path) {
  std::string rest = dos_path;
  std::string base;  // host directory the components are relative to ("" = cwd)
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    std::string var = "WREN_DRIVE_";
    var += fold(rest[0]);
    rest.erase(0, 2);
    if (const char* mapped = std::getenv(var.c_str()); mapped && *mapped) {
      base = mapped;
      if (!is_sep(base.back())) base += '/';
      while (!rest.empty() && is_sep(rest[0])) rest.erase(0, 1);
    }
  }
  if (base.empty() && !rest.empty() && is_sep(rest[0])) {
    absolute = true;
    base = "/";
  }

  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (is_sep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  bool trailing_sep = !rest.empty() && is_sep(rest.back());

  std::string host = base;
  bool matching = true;  // stop matching once a component does not exist
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = matching ? match_component(host, parts[i]) : parts[i];
    std::string next = host + name;
    struct stat st;
    if (matching && stat(next.c_str(), &st) != 0) matching = false;
    host = next;
    if (i + 1 < parts.size() || trailing_sep) host += '/';
  }
  (void)absolute;
  if (host.empty() && trailing_sep) host = "./";
  return host;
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
