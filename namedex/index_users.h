// The one pass of NAMEDEX: every whole user record becomes one index entry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "CBT/cbtree.h"

// Tries the first record and goes back to the start, so that a user file
// that opens but cannot be read (a directory, a failing disk) is refused
// before user.ndx is replaced. 1 readable (also when empty), -1 not, with
// errno.
int user_file_readable(FILE* users);

// One pass: the index file it writes, for the messages, and how it went.
struct IndexRun {
  std::string index_host;  // the file the tree is written to, as a host path
  // An insertion failed for another cause than a refused equal key (the
  // disk, memory): the pass goes on, but the index can no longer be
  // trusted to hold every user.
  bool index_failed = false;
  int read_error = 0;  // errno of a failed read of the user file
};

// How large the library's pool may grow: the blocks of the index, at most
// cap_kib KiB of them. The library starts with kPoolStart buffers.
constexpr int32_t kPoolStart = 8;
// 256 MiB: the index of 4 million users fits, with room for longer names.
constexpr uint64_t kDefaultPoolCapKib = uint64_t(256) << 10;
struct PoolPlan {
  int block_size = 512;
  uint64_t cap_kib = kDefaultPoolCapKib;
};

// Buffers for the index of `records` users whose keys have mean_key bytes
// on average, in blocks of block_size bytes: enough for nodes half full
// with their interior levels, never more than cap_kib KiB of blocks nor
// fewer than kPoolStart.
int32_t pool_buffers_for(uint64_t records, double mean_key, int block_size, uint64_t cap_kib);

// The processors this run may use (its affinity); 2 when that cannot be
// learnt. With only one, index_users reads on its own thread.
int processors_for_run();

// Reads the user file from its start, record by record; for each builds the
// key, inserts it into `tree` with the record's byte offset as item (an
// equal key already present is refused and reported) and prints the User
// line. A trailing piece shorter than a record ends the pass. Once the
// first batch is read the pool may grow as `plan` allows (pool_buffers_for). The file is
// read from byte 0 through its descriptor, on two more threads, batches of
// records ahead of the insertions (on this thread, between the insertions,
// when the run has a single processor).
// Each such failure is said on standard error as well, naming the index.
// 1 when the file was read to its end, -1 when reading failed (errno in
// run->read_error).
int index_users(FILE* users, Tree* tree, const PoolPlan& plan, IndexRun* run);
