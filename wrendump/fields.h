// Records as JSON: the record's field table (formats/field_table.h) laid
// over its bytes.
//
// Each field shows under its name, an array when its count is more than
// one. Bytes that no field of the table covers are shown as hex under
// "unused_<offset>", so every byte of a record appears in the dump. Texts go
// from the board's character set (CP437) to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/field_table.h"
#include "formats/user_file.h"

struct Prm;

using Json = nlohmann::ordered_json;

// Byte ranges [first, second) of a record never shown: a field element, or
// a run of uncovered bytes, that touches one shows as kHiddenText instead.
using HiddenBytes = ByteRanges;

// Adds the fields of the table (in offset order) and the uncovered bytes of
// rec[from, to) to *obj; field offsets count from rec. `prm` resolves
// kPrmString fields.
void put_fields(Json* obj, const uint8_t* rec, size_t from, size_t to, const RecordField* fields, size_t count,
                const Prm* prm = nullptr, const HiddenBytes* hidden = nullptr);
// The same for a whole table.
template <size_t N>
void put_fields(Json* obj, const uint8_t* rec, size_t from, size_t to, const RecordField (&fields)[N],
                const Prm* prm = nullptr, const HiddenBytes* hidden = nullptr) {
  put_fields(obj, rec, from, to, fields, N, prm, hidden);
}

// Board text as UTF-8.
std::string cp437_utf8(const std::string& bytes);
// Lower-case hex, two digits a byte.
std::string hex_bytes(const uint8_t* p, size_t n);
