// The index library's write side: a new index built from the input's keys,
// every insertion's result held against a model of the entries, and after
// the run the tree checker on the file and a full walk against the model.
//
// Input: u16 block size selector (33 to 512 bytes), a flag byte (bit 0:
// equal keys allowed, bit 1: the upper-case fold, bits 2-4: extra pool
// buffers, bits 5-6: a pool that grows, 1 without bound, 2 to 12 more
// buffers, so that its limit is met), then records of u8 key length, s8
// item, key bytes (the last record may be cut short by the end of the
// input). A pool that grows is held against the same pool kept fixed.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "CBT/cbcheck.h"
#include "CBT/cbt_internal.h"
#include "fuzz/support/fuzz_util.h"

namespace {

using Entry = std::pair<std::string, Item>;

int key_cmp(const std::string& a, const std::string& b) {
  return cbkeycmp(reinterpret_cast<const uint8_t*>(a.data()), int(a.size()),
                  reinterpret_cast<const uint8_t*>(b.data()), int(b.size()));
}

// Tree order: the key order, equal keys by item.
struct EntryLess {
  bool operator()(const Entry& a, const Entry& b) const {
    int r = key_cmp(a.first, b.first);
    return r ? r < 0 : a.second < b.second;
  }
};
using Model = std::multiset<Entry, EntryLess>;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The result cbinsert must give for (key, item) on a tree holding `model`;
// on success the entry joins the model.
void insert_one(Tree* t, Model* model, const std::string& key, Item item, bool dup_ok) {
  int r = cbinsert(t, key.data(), int(key.size()), item, dup_ok);
  if (int(key.size()) > t->ctl->blksize - KEY_OVERHEAD || !B_is_key_valid(int(key.size()))) {
    check(r == -1);  // refused: no block of this tree holds it
    return;
  }
  bool equal_key = false, equal_pair = false;
  for (auto it = model->lower_bound({key, std::numeric_limits<Item>::min()}); it != model->end() && key_cmp(it->first, key) == 0; ++it) {
    equal_key = true;
    equal_pair = equal_pair || it->second == item;
  }
  if (equal_pair) {  // refused whatever dup_ok says
    check(r == -1 && cberrcode == CB_ERR_DUP_PAIR);
  } else if (equal_key && !dup_ok) {
    check(r == -1 && cberrcode == CB_ERR_DUP_KEY);
  } else {
    check(r == 1);
    model->insert({key, item});
  }
}

// cbkey writes the key and one NUL into a buffer filled with 0xFF, so the
// whole buffer shows the stored key's length as well as its bytes. Equal keys
// (equal allowed) share one copy of the key bytes, which may differ from
// their own in letter case: then the bytes need only be equal in key order.
void walk_matches(Tree* t, const Model& model, bool dup_ok) {
  uint8_t buf[600], tail[600];
  std::memset(tail, 0xFF, sizeof tail);
  Item item = 0;
  int r = cbhead(t, &item);
  for (const Entry& e : model) {
    check(r == 1 && item == e.second);
    std::memset(buf, 0xFF, sizeof buf);
    check(cbkey(t, buf, int(sizeof buf)) == 1);
    const size_t n = e.first.size();
    const uint8_t* want = reinterpret_cast<const uint8_t*>(e.first.data());
    check(buf[n] == 0 && std::memcmp(buf + n + 1, tail, sizeof buf - n - 1) == 0);
    check(dup_ok ? cbkeycmp(buf, int(n), want, int(n)) == 0 : std::memcmp(buf, want, n) == 0);
    r = cbnext(t, &item);
  }
  check(r == -3);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the index of the input's records in a fresh library of `buffers`
// buffers that grows as `grow` says, checks it against the model and gives
// the file's bytes.
std::string build(const uint8_t* data, size_t size, int16_t blksize, bool dup_ok, int16_t buffers, int grow,
                  const std::string& path) {
  std::remove(path.c_str());
  check(cbinit(buffers, 512) == 1);
  if (grow == 1 || grow == 2) check(cbgrowbufs(grow == 1 ? 100000 : buffers + 12) == 1);
  Tree* t = cbcreate(path.c_str(), nullptr, blksize);
  check(t != nullptr);

  Model model;
  for (size_t at = 3; at + 2 <= size;) {
    size_t len = data[at];
    Item item = int8_t(data[at + 1]);
    at += 2;
    if (len > size - at) len = size - at;
    insert_one(t, &model, std::string(reinterpret_cast<const char*>(data + at), len), item, dup_ok);
    at += len;
  }

  TreeCheckOptions opt;
  opt.unique_keys = !dup_ok;
  check(check_open_tree(t, nullptr, opt).empty());
  walk_matches(t, model, dup_ok);
  check(cbclose(t) == 1);
  cbexit();
  return file_bytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int16_t blksize = int16_t(33 + (data[0] | data[1] << 8) % 480);
  const bool dup_ok = data[2] & 1;
  const int fold = cbkeyfold((data[2] & 2) ? CB_FOLD_UPPER : CB_FOLD_LOWER);
  const int16_t buffers = int16_t(4 + ((data[2] >> 2) & 7));
  const int grow = (data[2] >> 5) & 3;
  const std::string grown = build(data, size, blksize, dup_ok, buffers, grow, fuzz::scratch_dir() + "/WRITE.NDX");
  // A pool that grows takes fast paths a fixed one never takes (the kept
  // rightmost path, nodes read in place, new blocks held): the same pool
  // kept fixed writes the same bytes.
  if (grow == 1 || grow == 2)
    check(build(data, size, blksize, dup_ok, buffers, 0, fuzz::scratch_dir() + "/FIXED.NDX") == grown);
  cbkeyfold(fold);
  return 0;
}
