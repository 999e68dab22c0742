// Records as JSON: a table of named fields laid over the record's bytes.
//
// Each field names its offset, kind, width and count (an array when more
// than one). Bytes that no field of the table covers are shown as hex under
// "unused_<offset>", so every byte of a record appears in the dump. Texts go
// from the board's character set (CP437) to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cbtcheck/user_file.h"

struct Prm;

using Json = nlohmann::ordered_json;

enum FieldKind : int {
  kU8, kS8, kU16, kS16, kU32, kS32,
  kText,        // NUL-terminated within its width
  kHex,         // bytes with no meaning the suite knows
  kHidden,      // a password: never shown
  kNetAddress,  // zone, net, node, point: "z:n/n.p"
  kPrmString,   // a parameter-file string field (u16 offset into the string area)
  kRecord,      // a sub-record of `sub`
};

struct Field {
  const char* name;
  size_t offset;
  FieldKind kind;
  size_t width;  // of one element
  size_t count;  // elements; 1 = a single value
  const Field* sub = nullptr;
  size_t sub_count = 0;
};

constexpr const char* kHiddenText = "(hidden)";

// Byte ranges [first, second) of a record never shown: a field element, or
// a run of uncovered bytes, that touches one shows as kHiddenText instead.
using HiddenBytes = ByteRanges;

// Adds the fields of the table (in offset order) and the uncovered bytes of
// rec[from, to) to *obj; field offsets count from rec. `prm` resolves
// kPrmString fields.
void put_fields(Json* obj, const uint8_t* rec, size_t from, size_t to, const Field* fields, size_t count,
                const Prm* prm = nullptr, const HiddenBytes* hidden = nullptr);

// Board text as UTF-8.
std::string cp437_utf8(const std::string& bytes);
// Lower-case hex, two digits a byte.
std::string hex_bytes(const uint8_t* p, size_t n);
