/*
 * Gives fuzz targets their working files and streams. The scratch directory is made on the first
 * request, and its path is kept with the id of the process that made it; the exit handler compares
 * that id before deleting the tree. The bundle functions touch no disk: one splits an input into
 * slots and bytes, the other builds a single record.
 */
#include "fuzz/support/fuzz_util.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

std::string scratch_path;
pid_t scratch_owner = 0;  // forked children must not remove it

void remove_scratch() {
  if (!scratch_path.empty() && ::getpid() == scratch_owner)
    ::nftw(scratch_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

const std::string& scratch_dir() {
  std::string& dir = scratch_path;
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wren-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    // Links in TMPDIR are resolved because run_program needs a board directory without them.
    char* real = ::realpath(buf.data(), nullptr);
    dir = real ? real : buf.data();
    std::free(real);
    scratch_owner = ::getpid();
    std::atexit(remove_scratch);
  }
  return dir;
}

void clear_dir(const std::string& dir) {
  // nftw visits `dir` itself last (FTW_DEPTH, level 0); it stays.
  ::nftw(dir.c_str(),
         [](const char* path, const struct stat*, int, struct FTW* ftw) {
           return ftw->level == 0 ? 0 : ::remove(path);
         },
         16, FTW_DEPTH | FTW_PHYS);
}

bool write_host_file(const std::string& path, const void* data, size_t size) {
  // Starts at 1 so a leading slash is not taken for an empty name; mkdir may fail on existing
  // parents, and fopen decides.
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose runs even after a short write, and its result counts because buffered bytes may fail
  // only there.
  return std::fclose(f) == 0 && ok;
}

void quiet_stdout() {
  std::fflush(stdout);
  int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
}

FILE* memory_stream(const uint8_t* data, size_t size) {
  // fmemopen may refuse a size of zero; /dev/null also ends at once.
  if (size == 0) return std::fopen("/dev/null", "rb");
  return ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

std::vector<BundleFile> parse_bundle(const uint8_t* data, size_t size, size_t slots) {
  std::vector<BundleFile> files;
  size_t at = 0;
  // Zero slots would divide by zero below; at never passes size, so the subtraction cannot wrap.
  while (slots != 0 && size - at >= 3) {
    size_t slot = data[at] % slots;
    // With 4 slots, bytes 5, 2, 0, 'A', 'B' give slot 1 holding "AB".
    size_t len = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
    at += 3;
    if (len > size - at) len = size - at;
    std::string bytes(reinterpret_cast<const char*>(data + at), len);
    at += len;
    bool replaced = false;
    for (BundleFile& f : files)
      if (f.slot == slot) {
        f.bytes = bytes;
        replaced = true;
      }
    if (!replaced) files.push_back(BundleFile{slot, bytes});
  }
  return files;
}

std::string bundle_record(size_t slot, const std::string& bytes) {
  std::string r;
  r += char(slot);
  r += char(bytes.size() & 0xFF);
  r += char((bytes.size() >> 8) & 0xFF);
  return r + bytes.substr(0, 0xFFFF);
}

}  // namespace fuzz
