// A started library and a scratch directory for index library tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CBT/cbt_internal.h"
#include "testkit/files.h"
#include "testkit/index_image.h"

class CbtTest : public testing::Test {
 protected:
  void SetUp() override {
    cbkeyfold(CB_FOLD_LOWER);
    ASSERT_EQ(cbinit(0, 0), 1);
  }
  void TearDown() override {
    if (B_cbtpool) cbexit();
    cbkeyfold(CB_FOLD_LOWER);
  }
  // Writes an index image and returns its path.
  std::string put(const std::string& name, const std::string& bytes) {
    std::string p = dir / name;
    write_file(p, bytes);
    return p;
  }
  Tree* open_image(const std::string& bytes) {
    return cbopen(put("t.ndx", bytes).c_str(), nullptr);
  }
  TempDir dir;
};

// The bytes of a block image or file, as the library's field readers take them.
inline const uint8_t* u8(const std::string& s, size_t off = 0) {
  return reinterpret_cast<const uint8_t*>(s.data() + off);
}
inline const uint8_t* u8(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// A block as the pool holds it, copied out.
inline std::string pool_block(Tree* t, Blk_Nbr n) {
  uint8_t* b = get_blk(t->ctl->pool_file, n);
  if (!b) {
    ADD_FAILURE() << "block " << n << " not in the pool";
    return "";
  }
  std::string s(reinterpret_cast<char*>(b), size_t(t->ctl->blksize));
  rlse_blk(t->ctl->pool_file, b);
  return s;
}

// Hex of a file, one line per block, so that a difference names its block.
inline std::string hex_blocks(const std::string& bytes, int blksize = 64) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % size_t(blksize) == 0) out += "\n" + std::to_string(i / size_t(blksize)) + ":";
    out += digits[uint8_t(bytes[i]) >> 4];
    out += digits[uint8_t(bytes[i]) & 15];
  }
  return out;
}

// Every entry of the tree walked with cbhead / cbkey / cbnext, as "key/item".
// No test tree holds kWalkLimit entries: a walk that gets there goes round a
// broken leaf chain, and fails the test rather than passing as a cut list.
constexpr size_t kWalkLimit = 100000;
inline std::vector<std::string> walk(Tree* t, int* last = nullptr) {
  std::vector<std::string> out;
  Item item = 0;
  int r = cbhead(t, &item);
  while (r == 1) {
    if (out.size() == kWalkLimit) {
      ADD_FAILURE() << "the walk did not end within " << kWalkLimit << " entries";
      break;
    }
    char key[600];
    if (cbkey(t, key, sizeof key) != 1) break;
    out.push_back(std::string(key) + "/" + std::to_string(item));
    r = cbnext(t, &item);
  }
  if (last) *last = r;
  return out;
}
