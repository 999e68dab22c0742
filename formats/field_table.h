// A record's layout written once, as a table of its fields.
//
// Each field names its offset, kind, width and count (an array when more
// than one) within the record's bytes, in offset order and without overlap.
// The readers reach a field through the named offset its header takes from
// the table (field_of, at compile time: a name the table lacks does not
// compile); wrendump prints a record by walking its table; the tests check a
// table against the record's size. Bytes that no field covers mean nothing
// the suite knows.
#pragma once

#include <cstddef>
#include <cstdlib>

enum FieldKind : int {
  kU8, kS8, kU16, kS16, kU32, kS32,
  kText,        // NUL-terminated within its width
  kHex,         // bytes with no meaning the suite knows
  kHidden,      // a password: never shown
  kNetAddress,  // zone, net, node, point, four s16
  kPrmString,   // a parameter-file string field (u16 offset into the string area)
  kSubRecord,   // a record of its own, laid out by `sub`
};

struct RecordField {
  const char* name;
  size_t offset;
  FieldKind kind;
  size_t width;  // of one element
  size_t count;  // elements; 1 = a single value
  const RecordField* sub = nullptr;
  size_t sub_count = 0;

  constexpr size_t end() const { return offset + width * count; }
};

namespace field_table_detail {

constexpr bool same_name(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Reached only for a name the table lacks: not constexpr, so such a lookup
// is no constant and does not compile.
[[noreturn]] inline void no_such_field() { std::abort(); }

}  // namespace field_table_detail

// The field of `table` called `name`.
template <size_t N>
constexpr const RecordField& field_of(const RecordField (&table)[N], const char* name) {
  for (size_t i = 0; i < N; ++i)
    if (field_table_detail::same_name(table[i].name, name)) return table[i];
  field_table_detail::no_such_field();
}

// True when every field starts at or after the end of the one before it and
// the last ends by `size`.
template <size_t N>
constexpr bool fields_in_order(const RecordField (&table)[N], size_t size) {
  size_t at = 0;
  for (size_t i = 0; i < N; ++i) {
    if (table[i].offset < at || table[i].width == 0 || table[i].count == 0) return false;
    at = table[i].end();
  }
  return at <= size;
}

// The end of the table's last field.
template <size_t N>
constexpr size_t fields_end(const RecordField (&table)[N]) {
  return table[N - 1].end();
}
