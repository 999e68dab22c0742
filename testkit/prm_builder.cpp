/*
 * Assembles a parameter file from two strings: a fixed-size record patched in place and a string
 * area that only grows. The wider setters go down to u8, low byte first, and its at() throws for
 * an offset past the record. str appends its text before storing where it landed, so string
 * offsets follow call order.
 */
#include "testkit/prm_builder.h"

#include "formats/prm.h"

PrmBuilder::PrmBuilder(uint8_t version)
    : record_(version == kPrmVersion17 ? kPrmV17Size : kPrmV18Size, '\0'),
      area_(version == kPrmVersion17 ? "" : std::string(1, '\0')),
      bias_(version == kPrmVersion17 ? 1 : 0) {
  record_[kPrmVersion] = char(version);
}

PrmBuilder& PrmBuilder::u8(size_t off, uint8_t v) {
  record_.at(off) = char(v);
  return *this;
}

PrmBuilder& PrmBuilder::u16(size_t off, uint16_t v) {
  u8(off, uint8_t(v));
  return u8(off + 1, uint8_t(v >> 8));
}

PrmBuilder& PrmBuilder::u32(size_t off, uint32_t v) {
  u16(off, uint16_t(v));
  return u16(off + 2, uint16_t(v >> 16));
}

PrmBuilder& PrmBuilder::address(size_t off, int16_t zone, int16_t net, int16_t node, int16_t point) {
  s16(off + kNaZone, zone);
  s16(off + kNaNet, net);
  s16(off + kNaNode, node);
  return s16(off + kNaPoint, point);
}

size_t PrmBuilder::add_raw(const std::string& bytes) {
  size_t at = area_.size();
  area_ += bytes;
  return at;
}

size_t PrmBuilder::add_text(const std::string& text) { return add_raw(text + std::string(1, '\0')); }

PrmBuilder& PrmBuilder::str(size_t off, const std::string& text) { return str_at(off, add_text(text)); }

PrmBuilder& PrmBuilder::str_at(size_t off, size_t area_offset) {
  // Area offset 5 is stored as 6 in version 17 and as 5 in version 18.
  return u16(off, uint16_t(area_offset + bias_));
}

PrmBuilder& PrmBuilder::str_raw(size_t off, uint16_t stored) { return u16(off, stored); }
