// The index library's read side on an arbitrary index file: open, a walk
// from the first key with every key read, and lookups of keys from the walk
// and from the file's own bytes. Odd-sized inputs are read with the upper
// case fold, as the user-name index is.
#include <string>
#include <vector>

#include "CBT/cbtree.h"
#include "fuzz/support/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_dir() + "/INDEX.FDX";
  if (!fuzz::write_host_file(path, data, size)) return 0;
  int fold = cbkeyfold((size & 1) ? CB_FOLD_UPPER : CB_FOLD_LOWER);
  if (cbinit(0, 0) != 1) __builtin_trap();
  if (Tree* tree = cbopen(path.c_str(), nullptr)) {
    // A leaf holds at least 8 bytes per entry: a longer walk has left the
    // file's leaves (a damaged chain) and is cut, as TALLOW cuts it.
    size_t bound = size / 8 + 2;
    std::vector<std::string> keys;
    Item item = 0;
    char key[600];
    for (int r = cbhead(tree, &item); r == 1 && bound > 0; r = cbnext(tree, &item), --bound) {
      int k = cbkey(tree, key, int(sizeof key));
      if (k != 1) break;
      if (keys.size() < 16) keys.emplace_back(key);
    }
    (void)cbkey(tree, key, 1);
    for (const std::string& k : keys) cbfind(tree, k.data(), int(k.size()), &item);
    for (size_t at = 0; at + 8 <= size && at < 4096; at += 509)
      cbfind(tree, data + at, int(data[at] % 9), &item);
    cbfind(tree, "", 0, &item);
    (void)cbnext(tree, &item);
    cbclose(tree);
  }
  cbexit();
  cbkeyfold(fold);
  return 0;
}
