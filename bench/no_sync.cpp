// Preloaded into a program under a benchmark to show what its syncs cost:
// every request to force data to the disk returns at once, as done. Never
// for real runs: it takes away the guarantee the syncs give.
#include <unistd.h>

extern "C" {
int fsync(int) { return 0; }
int fdatasync(int) { return 0; }
int syncfs(int) { return 0; }
void sync() {}
}
