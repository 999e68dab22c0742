// Helpers shared by the fuzz targets: a private scratch directory, quiet
// standard streams, in-memory streams over the input, and the file bundle
// that carries a whole board directory in one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

// A directory of this process alone, made on first use and removed with
// everything in it when the process ends.
const std::string& scratch_dir();

// Removes everything inside `dir` (not `dir` itself).
void clear_dir(const std::string& dir);

// Writes bytes to a host path, creating the parent directories.
bool write_host_file(const std::string& path, const void* data, size_t size);

// Standard output goes to /dev/null from here on: the writers under test
// print a lot, and the fuzzer's own messages go to standard error.
void quiet_stdout();

// A read-only stream over the bytes (also for size 0); close with fclose.
FILE* memory_stream(const uint8_t* data, size_t size);

// A board directory in one input: records of u8 slot, u16 length (little-
// endian), then that many bytes (fewer when the input ends first). The slot
// picks a file name from the target's table (modulo its size); a later
// record for the same slot replaces the earlier one. Inputs of any shape
// give some set of files.
struct BundleFile {
  size_t slot;
  std::string bytes;
};
std::vector<BundleFile> parse_bundle(const uint8_t* data, size_t size, size_t slots);
std::string bundle_record(size_t slot, const std::string& bytes);

}  // namespace fuzz
