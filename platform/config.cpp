/*
 * Turns settings from ini files into environment variables. config_load picks the files, and
 * read_one checks each one and lets ini_parse hand its lines to take_line, which makes a variable
 * name out of section and name. The results gather in maps, and setenv runs after the last file
 * was read without error, so a bad line in the second file leaves the environment untouched.
 */
#include "platform/config.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "common/info_request.h"

namespace {

struct Parse {
  std::map<std::string, std::string>* settings;
  std::string problem;  // what is wrong with the first bad line
};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// One "name = value" line of `section`; 0 rejects the line.
int take_line(void* user, const char* section, const char* name, const char* value) {
  Parse* p = static_cast<Parse*>(user);
  // Folding both lets "[Drives]" with "c = /srv/board" set WREN_DRIVE_C. An empty value passes
  // none of the drive, board and nightly tests and falls through to the rejection at the end.
  const std::string sec = upper(section), key = upper(name);
  if (sec == "DRIVES" && key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z' && *value) {
    (*p->settings)["WREN_DRIVE_" + key] = value;
    return 1;
  }
  if (sec == "BOARD" && key == "WREN" && *value) {
    (*p->settings)["WREN"] = value;
    return 1;
  }
  if (sec == "NAMEDEX" && key == "MEMORY") {
    uint64_t kib = 0;
    std::string why;
    // The amount is converted here just to check it, so that a bad one is reported with its file
    // and line; the variable gets the text as written.
    if (config_memory_kib(value, &kib, &why) != 1) {
      p->problem = "'" + std::string(value) + "' is no value of " + name + ": " + why;
      return 0;
    }
    (*p->settings)["WREN_NAMEDEX_MEMORY"] = value;
    return 1;
  }
  // wrenutil-nightly's own settings, as WREN_NIGHTLY_SYSTEM and _LOG.
  if (sec == "NIGHTLY" && (key == "SYSTEM" || key == "LOG") && *value) {
    (*p->settings)["WREN_NIGHTLY_" + key] = value;
    return 1;
  }
  const bool known = sec == "DRIVES" || sec == "BOARD" || sec == "NAMEDEX" || sec == "NIGHTLY";
  p->problem = known ? "'" + std::string(name) + "' is no setting of [" + section + "]"
                     : "[" + std::string(section) + "] is no section of the file";
  return 0;
}

// Reads one file into `settings`. 1 read or missing; -1 with *error.
int read_one(const std::string& path, bool must_exist, std::map<std::string, std::string>* settings,
             std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A default place that is not there, or that this user cannot look
    // into (HOME another user's), holds no settings.
    if (!must_exist && (errno == ENOENT || errno == ENOTDIR || errno == EACCES)) return 1;
    *error = path + ": " + std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    return -1;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    *error = path + ": others may write it, so it is not read";
    return -1;
  }
  // A map of its own keeps a file that fails halfway from leaving part of its settings in the
  // caller's map.
  std::map<std::string, std::string> these;
  Parse p{&these, ""};
  const int at = ::ini_parse(path.c_str(), take_line, &p);
  if (at == -1) {
    *error = path + ": " + std::strerror(errno ? errno : EIO);
    return -1;
  }
  // A positive result is the number of the first bad line. The problem is empty when take_line
  // turned nothing down and the parser itself could not read the line.
  if (at != 0) {
    *error = path + ":" + std::to_string(at) + ": " + (p.problem.empty() ? "not a setting line" : p.problem);
    return -1;
  }
  for (const auto& [name, value] : these) (*settings)[name] = value;
  return 1;
}

}  // namespace

int config_memory_kib(const std::string& text, uint64_t* kib, std::string* why) {
  *why = "a number of MiB, or one with the unit K, M or G, from 4K to 64G";
  size_t i = 0;
  uint64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + uint64_t(text[i] - '0');
    // Stopping at this bound keeps n at 67108864 or less, so neither the next multiplication by
    // ten nor the later shift by at most 20 can overflow 64 bits.
    if (n > kMemoryMaxKib) return -1;  // too large whatever the unit
  }
  if (i == 0 || text.size() - i > 1) return -1;
  // Clearing bit 0x20 makes a small letter a capital. "1g" gives n = 1 and a shift of 20, so
  // 1048576 KiB; a bare "256" counts as M and gives 262144.
  const char unit = i < text.size() ? char(text[i] & ~0x20) : 'M';
  const int shift = unit == 'K' ? 0 : unit == 'M' ? 10 : unit == 'G' ? 20 : -1;
  if (shift < 0) return -1;
  n <<= shift;
  if (n < kMemoryMinKib || n > kMemoryMaxKib) return -1;
  *kib = n;
  return 1;
}

int config_load(std::string* error) {
  std::vector<std::string> files;
  const char* only = std::getenv("WREN_CONFIG");
  // An empty WREN_CONFIG counts as unset. The same test goes to read_one as must_exist: a file
  // named this way has to be there, while a default place may be missing.
  if (only && *only) {
    files.push_back(only);
  } else {
    files.push_back("/etc/wrenutil.conf");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg)
      files.push_back(std::string(xdg) + "/wrenutil/wrenutil.conf");
    else if (home && *home)
      files.push_back(std::string(home) + "/.config/wrenutil/wrenutil.conf");
  }
  std::map<std::string, std::string> settings;
  for (const std::string& file : files)
    if (read_one(file, only && *only, &settings, error) != 1) return -1;
  for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 0);
  return 1;
}

int config_for_run(int argc, char** argv, const char* program) {
  if (info_request(argc, argv) != kRunRequest) return 1;
  std::string error;
  if (config_load(&error) == 1) return 1;
  std::fprintf(stderr, "%s: %s\n", program, error.c_str());
  return -1;
}
