/*
 * Fills one user record in memory through chained setters and joins finished records into a file
 * image. The setters write straight into rec, which starts zeroed, so where two calls overlap the
 * later one wins. Offsets are used as given: the caller keeps offset plus size within kUsrSize.
 */
#include "testkit/user_builder.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"

UserBuilder::UserBuilder(const std::string& value) { name(value); }

UserBuilder& UserBuilder::set8(size_t offset, uint8_t v) { return put_le8(rec + offset, v), *this; }
UserBuilder& UserBuilder::set16(size_t offset, uint16_t v) { return put_le16(rec + offset, v), *this; }
UserBuilder& UserBuilder::set32(size_t offset, uint32_t v) { return put_le32(rec + offset, v), *this; }

UserBuilder& UserBuilder::text(size_t offset, size_t size, const std::string& value) {
  // Clearing the whole field first removes the tail of a longer text: "Al" written over "Robert"
  // leaves no "bert" behind.
  std::memset(rec + offset, 0, size);
  std::memcpy(rec + offset, value.data(), std::min(value.size(), size));
  return *this;
}

UserBuilder& UserBuilder::name(const std::string& value) { return text(kUsrName, kUsrNameSize, value); }

UserBuilder& UserBuilder::fill(size_t offset, size_t size, uint8_t byte) {
  std::memset(rec + offset, byte, size);
  return *this;
}

UserBuilder& UserBuilder::lastread(size_t area, uint16_t value) {
  put_usr_lastread(rec, area, value);
  return *this;
}

UserBuilder& UserBuilder::wren_marker() {
  put_usr_wren_marker(rec);
  return *this;
}

// The explicit length keeps the zero bytes, at which a plain C string conversion would stop.
std::string UserBuilder::bytes() const { return std::string(reinterpret_cast<const char*>(rec), kUsrSize); }

std::string user_file_bytes(const std::vector<UserBuilder>& users) {
  std::string out;
  out.reserve(users.size() * kUsrSize);
  for (const UserBuilder& u : users) out += u.bytes();
  return out;
}

std::string user_file_bytes(const std::vector<std::string>& names) {
  std::string out;
  out.reserve(names.size() * kUsrSize);
  for (const std::string& n : names) out += UserBuilder(n).bytes();
  return out;
}
