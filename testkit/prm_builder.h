// Builds parameter files (.PRM) for tests and the sample board: a zeroed fixed
// record of the chosen layout, fields set by offset (the PRM_ / PRM17_
// constants of formats/prm.h), strings added to the string area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PrmBuilder {
 public:
  // Version 18 (796-byte record) or 17 (625-byte record); the version byte is
  // set. A version-18 string area starts with one NUL byte, since offset 0
  // means absent there.
  explicit PrmBuilder(uint8_t version = 18);

  PrmBuilder& u8(size_t off, uint8_t v);
  PrmBuilder& s8(size_t off, int8_t v) { return u8(off, uint8_t(v)); }
  PrmBuilder& u16(size_t off, uint16_t v);
  PrmBuilder& s16(size_t off, int16_t v) { return u16(off, uint16_t(v)); }
  PrmBuilder& u32(size_t off, uint32_t v);
  PrmBuilder& address(size_t off, int16_t zone, int16_t net, int16_t node, int16_t point);

  // Appends text and its NUL to the string area; returns its area offset.
  size_t add_text(const std::string& text);
  // Appends raw bytes (no NUL) to the string area; returns their area offset.
  size_t add_raw(const std::string& bytes);
  // Sets the string field at `off` to a new string holding `text`, stored as
  // the layout counts offsets (area offset, or area offset + 1 for version 17).
  PrmBuilder& str(size_t off, const std::string& text);
  // Points the string field at `off` to an existing area offset.
  PrmBuilder& str_at(size_t off, size_t area_offset);
  // Stores `stored` in the string field as it is (0 = absent, or any garbage).
  PrmBuilder& str_raw(size_t off, uint16_t stored);

  size_t record_size() const { return record_.size(); }
  // The file: fixed record followed by the string area.
  std::string bytes() const { return record_ + area_; }

 private:
  std::string record_;
  std::string area_;
  uint16_t bias_;
};
