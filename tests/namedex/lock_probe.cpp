// Another run, for the race tests: tries to take an exclusive lock on the
// file named by its argument, as a run that rewrites it would, and lets it
// go at once. Exit status 0 taken, 1 held by another open file, 2 failed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0) return 2;
  const int taken = dos_lock(fd, kDosLockExclusive);
  const int error = errno;
  ::close(fd);
  return taken == 0 ? 0 : error == EWOULDBLOCK ? 1 : 2;
}
