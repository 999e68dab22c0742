// Numbers written as text by hand, byte for byte as printf writes them with
// a fixed format, for the programs that write a great many lines: a line is
// put together in a buffer and written whole, without printf's parsing of
// its format for every field.
#pragma once

#include <cstddef>
#include <cstdint>

// Room a number takes without padding: a sign and 20 digits.
constexpr size_t kNumberTextMax = 21;

namespace number_text_detail {

// `digits` at p, padded to `width` as printf pads: width > 0 on the left
// (with zeros after the sign when `zeros`), width < 0 on the right with
// blanks.
inline char* put_padded(char* p, const char* digits, size_t n, bool negative, int width, bool zeros) {
  const size_t length = n + (negative ? 1 : 0);
  const size_t fill = width > 0 && size_t(width) > length ? size_t(width) - length : 0;
  if (!zeros)
    for (size_t i = 0; i < fill; ++i) *p++ = ' ';
  if (negative) *p++ = '-';
  if (zeros)
    for (size_t i = 0; i < fill; ++i) *p++ = '0';
  for (size_t i = 0; i < n; ++i) *p++ = digits[i];
  if (width < 0)
    for (size_t i = length; i < size_t(-int64_t(width)); ++i) *p++ = ' ';
  return p;
}

}  // namespace number_text_detail

// `value` in decimal at p, as "%*d" with this width ("%0*d" when `zeros`;
// a negative width is "%-*d"). p has room for kNumberTextMax bytes or the
// width, whichever is more; returns the end of what was written (no NUL).
inline char* put_decimal(char* p, int64_t value, int width = 0, bool zeros = false) {
  char digits[kNumberTextMax];
  size_t n = 0;
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t v = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  do {
    digits[sizeof digits - ++n] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return number_text_detail::put_padded(p, digits + sizeof digits - n, n, value < 0, width, zeros && width > 0);
}

// `value` in lower-case hexadecimal at p, as "%x" ("%0*x" with a width).
inline char* put_hex(char* p, uint64_t value, int width = 0) {
  char digits[kNumberTextMax];
  size_t n = 0;
  do {
    digits[sizeof digits - ++n] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  return number_text_detail::put_padded(p, digits + sizeof digits - n, n, false, width, width > 0);
}
