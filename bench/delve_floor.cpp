// The floor under DELVE: the files, links, renames and syncs of a DELVE run
// that rewrites every area's list, committed as one batch of all areas,
// and nothing else (no file database, no locks, no checks, one thread):
//
//   per area   FILES.BBS.tmp created and written with the new list, the old
//              FILES.BBS given the second name FILES.BAK.tmp (a hard link);
//   then       syncfs; every FILES.BAK.tmp renamed to FILES.BAK; syncfs;
//              every FILES.BBS.tmp renamed to FILES.BBS; syncfs.
//
// As in DELVE, each older FILES.BAK is held open while it is renamed over
// and closed on threads during the second syncfs (platform/close_many.h):
// on a disk that discards freed blocks, its last close waits for the disk.
//
// Each list also goes to standard output, as DELVE's console echo.
//
//   delve_floor LISTS    (status 0 when done)
//
// LISTS holds, for each area, a line "DIRECTORY LENGTH" and then the LENGTH
// bytes of its new list; it is read whole first.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/close_many.h"

namespace {

int fail(const std::string& what) {
  std::perror(what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: delve_floor LISTS\n");
    return 2;
  }
  std::string lists;
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) return fail(argv[1]);
  char chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) lists.append(chunk, n);
  std::fclose(f);

  std::vector<std::string> dirs;
  for (size_t at = 0; at < lists.size();) {
    const size_t nl = lists.find('\n', at);
    const size_t space = lists.rfind(' ', nl);
    if (nl == std::string::npos || space == std::string::npos || space < at) return fail("LISTS: bad header");
    const std::string dir = lists.substr(at, space - at);
    const size_t len = std::strtoul(lists.c_str() + space + 1, nullptr, 10);
    const char* bytes = lists.data() + nl + 1;
    if (len > lists.size() - nl - 1) return fail("LISTS: cut short");
    const std::string tmp = dir + "/FILES.BBS.tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes, len) != ssize_t(len) || ::close(fd) != 0) return fail(tmp);
    std::fwrite(bytes, 1, len, stdout);
    if (::link((dir + "/FILES.BBS").c_str(), (dir + "/FILES.BAK.tmp").c_str()) != 0) return fail(dir);
    dirs.push_back(dir);
    at = nl + 1 + len;
  }
  if (dirs.empty()) return 0;

  const int any = ::open(dirs[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (any < 0 || ::syncfs(any) != 0) return fail("syncfs");
  std::vector<int> older;
  for (const std::string& dir : dirs) {
    const int fd = ::open((dir + "/FILES.BAK").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) older.push_back(fd);
    if (::rename((dir + "/FILES.BAK.tmp").c_str(), (dir + "/FILES.BAK").c_str()) != 0) return fail(dir);
  }
  Closing closing;
  start_closing(&older, &closing);
  if (::syncfs(any) != 0) return fail("syncfs");
  for (const std::string& dir : dirs)
    if (::rename((dir + "/FILES.BBS.tmp").c_str(), (dir + "/FILES.BBS").c_str()) != 0) return fail(dir);
  if (::syncfs(any) != 0) return fail("syncfs");
  finish_closing(&closing);
  ::close(any);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
