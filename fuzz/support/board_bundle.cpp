/*
 * Turns a bundle of bytes into a board directory: the root is emptied, the directories of all
 * slots are made, then each parsed file is written at its slot's path.
 */
#include "fuzz/support/board_bundle.h"

#include <sys/stat.h>

#include "fuzz/support/fuzz_util.h"

namespace fuzz {

void lay_out_board(const std::string& root, const char* const* names, size_t slots, const uint8_t* data,
                   size_t size) {
  ::mkdir(root.c_str(), 0755);
  clear_dir(root);
  for (size_t s = 0; s < slots; ++s) {
    std::string path = root + "/" + names[s];
    // The scan starts past the root, so "SYS/USER.DAT" creates root/SYS.
    for (size_t i = root.size() + 1; i < path.size(); ++i)
      if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  }
  for (const BundleFile& f : parse_bundle(data, size, slots))
    write_host_file(root + "/" + names[f.slot], f.bytes.data(), f.bytes.size());
}

}  // namespace fuzz
