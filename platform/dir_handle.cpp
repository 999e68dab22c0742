#include "platform/dir_handle.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"

namespace {

constexpr int kDirFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The drive root last asked for, held open for the rest of the run: a run
// opens many directories on one drive.
struct HeldRoot {
  std::string path;
  int fd = -1;
  ~HeldRoot() {
    if (fd >= 0) ::close(fd);
  }
};

int root_fd(const std::string& root) {
  static HeldRoot held;
  if (held.fd >= 0 && held.path == root) return held.fd;
  if (held.fd >= 0) ::close(held.fd);
  held.path = root;
  held.fd = ::open(root.c_str(), kDirFlags);
  return held.fd;
}

// `dir` beneath `root`, resolved by the kernel from the root's descriptor
// so that no step (a symlink, a "..") leaves it. The descriptor; -1 with
// errno, EAGAIN when that cannot be told this way (the path is not spelled
// below root, a symlink on it is absolute, the kernel has no openat2).
int open_beneath(const std::string& dir, const std::string& root) {
  if (root.empty() || root == "/" || dir.compare(0, root.size(), root) != 0 ||
      (dir.size() > root.size() && dir[root.size()] != '/')) {
    errno = EAGAIN;
    return -1;
  }
  const int base = root_fd(root);
  if (base < 0) {
    errno = EAGAIN;
    return -1;
  }
  std::string rel = dir.substr(root.size());
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty()) rel = ".";
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = kDirFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, base, rel.c_str(), &how, sizeof how);
  if (fd >= 0) return int(fd);
  if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return -1;
#endif
  errno = EAGAIN;
  return -1;
}

}  // namespace

int dos_open_dir_inside(const std::string& dir, const std::string& root) {
  const int beneath = open_beneath(dir, root);
  if (beneath >= 0 || errno != EAGAIN) return beneath;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), kDirFlags);
  if (fd < 0 || dos_fd_inside(fd, dir, root)) return fd;
  ::close(fd);
  errno = EXDEV;
  return -1;
}

bool dos_fd_inside(int fd, const std::string& dir, const std::string& root) {
  if (root.empty()) return true;
  char link[64], real[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, real, sizeof real - 1);
  if (n <= 0 || real[0] != '/') return dos_host_inside(dir, root);
  real[n] = '\0';
  return dos_real_path_inside(real, root);
}
