// Little-endian field access for fixed-layout records.
//
// Every record of the board is read and written whole as bytes, and its
// fields are reached through named offsets with these helpers, never through
// a struct laid over the bytes: padding, alignment and host byte order must
// not decide the file format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline uint8_t le8(const uint8_t* p) { return p[0]; }
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int8_t les8(const uint8_t* p) { return int8_t(p[0]); }
inline int16_t les16(const uint8_t* p) { return int16_t(le16(p)); }
inline int32_t les32(const uint8_t* p) { return int32_t(le32(p)); }

inline void put_le8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// A NUL-terminated text inside a fixed field of `size` bytes: the bytes up to
// the first NUL, or all `size` bytes when the field holds none.
inline size_t field_text_length(const uint8_t* p, size_t size) {
  const void* nul = size ? std::memchr(p, 0, size) : nullptr;
  return nul ? size_t(static_cast<const uint8_t*>(nul) - p) : size;
}
inline std::string field_text(const uint8_t* p, size_t size) {
  return std::string(reinterpret_cast<const char*>(p), field_text_length(p, size));
}
// The same into *out, which keeps its room for the next text.
inline void assign_field_text(const uint8_t* p, size_t size, std::string* out) {
  out->assign(reinterpret_cast<const char*>(p), field_text_length(p, size));
}
