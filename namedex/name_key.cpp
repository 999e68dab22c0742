#include "namedex/name_key.h"

bool name_key_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace {

// The last position at or after `start` once trailing whitespace is cut,
// never going below `start` (the first character always stays).
size_t trim_end(const std::string& s, size_t start, size_t end) {
  while (end > start && name_key_space(s[end])) --end;
  return end;
}

}  // namespace

void name_key(const std::string& name, std::string* key) {
  if (name.empty()) {
    key->clear();
    return;
  }
  const size_t start = 0;
  size_t end = trim_end(name, start, name.size() - 1);

  // Back over the last word.
  size_t gap = end;
  while (gap > start && !name_key_space(name[gap])) --gap;
  if (gap == start || !name_key_space(name[gap])) {  // one word: as stored
    key->assign(name);
    return;
  }

  const size_t first_end = trim_end(name, start, gap - 1);
  key->assign(name, gap + 1, end - gap);
  key->append(", ");
  key->append(name, start, first_end - start + 1);
}

std::string name_key(const std::string& name) {
  std::string key;
  name_key(name, &key);
  return key;
}
