// The entries of an index file image, read from its leaves without opening
// the file in the library: the library's cursor needs the file open for
// writing and writes the control record back when it is closed, which a
// checker or a dump must not do.
//
// Every offset, count and block number is checked before it is used and
// every leaf is visited at most once, so any bytes give a bounded walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexEntry {
  std::string key;  // the key bytes as stored
  int32_t item = 0;
  int32_t block = 0;  // the leaf that holds the entry
};

// Walks from first_leaf along right_sib (key order in a sound tree) and
// appends every entry to *out. 1 when the walk reached the end of the leaf
// chain; -1 when it had to stop, with *why saying why and *stopped_at the
// byte offset of the block (or control record) it could not read.
int index_entries_bytes(const std::string& file, std::vector<IndexEntry>* out, std::string* why,
                        uint64_t* stopped_at);
