// Fixture builder for user records and user files (USER.DAT).
//
// A builder holds one 1024-byte record; fields are set through the offsets of
// formats/user_record.h. Texts are written as given and the rest of the field
// zeroed, so a text as wide as its field is stored without a terminator (the
// broken-record case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/user_record.h"

struct UserBuilder {
  uint8_t rec[kUsrSize] = {};

  explicit UserBuilder(const std::string& name = "");
  UserBuilder& set8(size_t offset, uint8_t v);
  UserBuilder& set16(size_t offset, uint16_t v);
  UserBuilder& set32(size_t offset, uint32_t v);
  // At most `size` bytes of value at offset, zeros after them.
  UserBuilder& text(size_t offset, size_t size, const std::string& value);
  UserBuilder& name(const std::string& value);
  // `size` bytes of `byte` from offset (e.g. junk after a terminator).
  UserBuilder& fill(size_t offset, size_t size, uint8_t byte);
  UserBuilder& lastread(size_t area, uint16_t value);
  UserBuilder& wren_marker();
  std::string bytes() const;
};

// A user file of the given records, in order.
std::string user_file_bytes(const std::vector<UserBuilder>& users);
// A user file of one plain record per name.
std::string user_file_bytes(const std::vector<std::string>& names);
