// The floor under NAMEDEX: the least a program that builds a durable
// user-name index must do, on one thread. It reads the user file once,
// makes each user's key as NAMEDEX does (formats/index_keys.h), sorts the
// keys in the index's own order (cbkeycmp_upper, then the record's offset),
// writes exactly BYTES bytes to OUT (the sorted keys and offsets, then
// zeros: BYTES is the size of NAMEDEX's user.ndx) and forces OUT to the
// disk. No tree, no rename, no console lines.
//
//   namedex_floor USER-FILE OUT BYTES     (status 0 when done)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CBT/cbtree.h"
#include "formats/index_keys.h"
#include "formats/user_record.h"

namespace {

struct Key {
  uint64_t at;  // in the key bytes
  uint16_t len;
  uint32_t item;  // the record's offset
};

int fail(const char* what) {
  std::perror(what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: namedex_floor USER-FILE OUT BYTES\n");
    return 2;
  }
  const uint64_t bytes = std::strtoull(argv[3], nullptr, 10);
  const int in = ::open(argv[1], O_RDONLY);
  if (in < 0) return fail(argv[1]);

  std::string text;
  std::vector<Key> keys;
  constexpr size_t kRecords = 1024;
  std::vector<uint8_t> recs(kRecords * kUsrSize);
  for (off_t at = 0;;) {
    size_t got = 0;
    int status = kUsrOk;
    const int full = pread_usrs(in, at, recs.data(), kRecords, &got, &status);
    for (size_t r = 0; r < got; ++r) {
      const uint8_t* rec = recs.data() + r * kUsrSize;
      char key[kUsrNameSize + 2];
      const size_t len = name_key(reinterpret_cast<const char*>(rec + kUsrName), usr_name_len(rec), key);
      keys.push_back({text.size(), uint16_t(len), uint32_t(at + off_t(r * kUsrSize))});
      text.append(key, len);
    }
    at += off_t(got * kUsrSize);
    if (full != 1) {
      if (status != kUsrEnd) return fail(argv[1]);
      break;
    }
  }
  ::close(in);

  const auto* base = reinterpret_cast<const uint8_t*>(text.data());
  std::sort(keys.begin(), keys.end(), [base](const Key& a, const Key& b) {
    const int c = cbkeycmp_upper(base + a.at, a.len, base + b.at, b.len);
    return c != 0 ? c < 0 : a.item < b.item;
  });

  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return fail(argv[2]);
  std::vector<char> buf;
  buf.reserve(1 << 20);
  uint64_t written = 0;
  const auto flush = [&]() {
    const size_t n = size_t(std::min<uint64_t>(buf.size(), bytes - written));
    if (n > 0 && ::write(out, buf.data(), n) != ssize_t(n)) return false;
    written += n;
    buf.clear();
    return true;
  };
  for (const Key& k : keys) {
    if (written >= bytes) break;
    buf.insert(buf.end(), text.data() + k.at, text.data() + k.at + k.len);
    buf.insert(buf.end(), reinterpret_cast<const char*>(&k.item), reinterpret_cast<const char*>(&k.item) + 4);
    if (buf.size() >= (1 << 20) - 64 && !flush()) return fail(argv[2]);
  }
  if (!flush()) return fail(argv[2]);
  while (written < bytes) {
    buf.assign(size_t(std::min<uint64_t>(1 << 20, bytes - written)), 0);
    if (!flush()) return fail(argv[2]);
  }
  if (::fsync(out) != 0 || ::close(out) != 0) return fail(argv[2]);
  return 0;
}
