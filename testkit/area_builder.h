// Fixture builders for the area definition files: SysFile.Dat and SysMsg.Dat
// records, old-layout SYSTEMxx.DAT files and the character-set file.
//
// A builder holds the fixed part as bytes plus the trailing texts; bytes()
// fills the length fields from the texts (unless told otherwise) and returns
// the record as the board stores it. Fields are set through the offsets of
// formats/area_records.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/area_records.h"

struct FareaBuilder {
  uint8_t fixed[kFareaFixedSize] = {};
  std::string texts[kFareaTextCount];

  FareaBuilder(const std::string& name, uint16_t number, uint32_t record_id);
  FareaBuilder& set8(size_t offset, uint8_t v);
  FareaBuilder& set16(size_t offset, uint16_t v);
  FareaBuilder& set32(size_t offset, uint32_t v);
  FareaBuilder& text(FareaText which, const std::string& bytes);
  // The fixed part with the length fields of the texts, then the texts.
  std::string bytes() const;
};

struct MareaBuilder {
  uint8_t fixed[kMareaFixedSize] = {};
  std::string texts[kMareaTextCount];
  std::vector<std::pair<int16_t, int16_t>> scan;  // net, node
  int record_length = -1;                          // -1: the sum of the parts

  MareaBuilder(const std::string& name, uint16_t number, uint32_t record_id);
  MareaBuilder& set8(size_t offset, uint8_t v);
  MareaBuilder& set16(size_t offset, uint16_t v);
  MareaBuilder& set32(size_t offset, uint32_t v);
  MareaBuilder& text(MareaText which, const std::string& bytes);
  MareaBuilder& echo_tag(const std::string& tag);
  MareaBuilder& address(int16_t zone, int16_t net, int16_t node, int16_t point);
  std::string bytes() const;
};

// One 512-byte SYSTEMxx.DAT.
struct OareaBuilder {
  uint8_t rec[kOareaSize] = {};

  OareaBuilder& set8(size_t offset, uint8_t v);
  OareaBuilder& set16(size_t offset, uint16_t v);
  OareaBuilder& set32(size_t offset, uint32_t v);
  // A NUL-terminated text at offset, cut to size - 1 bytes.
  OareaBuilder& text(size_t offset, size_t size, const std::string& value);
  std::string bytes() const;
};

// An area index file (NAME.FDX, NAME.MDX, NUMBER.FDX) of (key, item) pairs
// in any order, laid out as a sound tree of 512-byte blocks in index order
// (letters folded to lower case, a shorter key before a longer one with the
// same start, then items), `per_leaf` entries to a leaf.
std::string area_index_bytes(std::vector<std::pair<std::string, int32_t>> keys, int per_leaf = 4);

// A character-set file: entry k (1-based) at (k - 1) x 544, its head a
// length byte and the name.
std::string charset_file_bytes(const std::vector<std::string>& names);
