#include "formats/index_keys.h"

#include <cstdio>
#include <cstring>

bool name_key_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace {

// The last position at or after `start` once trailing whitespace is cut,
// never going below `start` (the first character always stays).
size_t trim_end(const char* s, size_t start, size_t end) {
  while (end > start && name_key_space(static_cast<unsigned char>(s[end]))) --end;
  return end;
}

}  // namespace

size_t name_key(const char* name, size_t len, char* out) {
  if (len == 0) return 0;
  const size_t start = 0;
  const size_t end = trim_end(name, start, len - 1);

  // Back over the last word.
  size_t gap = end;
  while (gap > start && !name_key_space(static_cast<unsigned char>(name[gap]))) --gap;
  if (gap == start || !name_key_space(static_cast<unsigned char>(name[gap]))) {  // one word: as stored
    std::memcpy(out, name, len);
    return len;
  }

  const size_t first_end = trim_end(name, start, gap - 1);
  const size_t last_len = end - gap, first_len = first_end - start + 1;
  std::memcpy(out, name + gap + 1, last_len);
  std::memcpy(out + last_len, ", ", 2);
  std::memcpy(out + last_len + 2, name + start, first_len);
  return last_len + 2 + first_len;
}

void name_key(const std::string& name, std::string* key) {
  key->resize(name.size() + 2);
  key->resize(name_key(name.data(), name.size(), &(*key)[0]));
}

std::string name_key(const std::string& name) {
  std::string key;
  name_key(name, &key);
  return key;
}

std::string number_fdx_key(long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%05ld", number);
  return std::string(text, 5);
}
