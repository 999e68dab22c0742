/*
 * Builds the two files of a file database in memory for tests: area records in one, entries with
 * their trailing texts in the other. Entries refer to each other by byte offset in the data, so an
 * entry is added first and the offset that comes back goes into an area record or a link.
 */
#include "tests/support/filedb_builder.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "tests/support/files.h"

FdbEntryBuilder::FdbEntryBuilder(uint16_t area, const std::string& file_name, uint8_t flags) {
  put_le16(fixed + FDB_ENTRY_AREA, area);
  // A longer name is cut, and the last byte of the field is not written here.
  std::memcpy(fixed + FDB_ENTRY_FILE_NAME, file_name.data(),
              std::min(file_name.size(), FDB_ENTRY_FILE_NAME_SIZE - 1));
  put_le8(fixed + FDB_ENTRY_FLAGS, flags);
}

FdbEntryBuilder& FdbEntryBuilder::description(const std::string& text) {
  desc = text;
  return *this;
}
FdbEntryBuilder& FdbEntryBuilder::extra_text(const std::string& text) {
  extra = text;
  return *this;
}
FdbEntryBuilder& FdbEntryBuilder::other_text(const std::string& text) {
  other = text;
  return *this;
}
FdbEntryBuilder& FdbEntryBuilder::next(uint32_t offset) {
  put_le32(fixed + FDB_ENTRY_NEXT, offset);
  return *this;
}

std::string FdbEntryBuilder::bytes() const {
  uint8_t head[FDB_ENTRY_FIXED_SIZE];
  std::memcpy(head, fixed, sizeof head);
  // The description may have up to 65535 bytes and the other two texts up to 255: the casts keep
  // only the low bits, so 256 would store 0.
  put_le16(head + FDB_ENTRY_DESC_LEN, uint16_t(desc.size()));
  put_le8(head + FDB_ENTRY_EXTRA_LEN, uint8_t(extra.size()));
  put_le8(head + FDB_ENTRY_OTHER_LEN, uint8_t(other.size()));
  return std::string(reinterpret_cast<const char*>(head), sizeof head) + desc + extra + other;
}

std::string fdb_area_bytes(uint16_t area, uint32_t first_entry, uint8_t walk_flags) {
  uint8_t rec[FDB_AREA_SIZE] = {};
  put_le16(rec + FDB_AREA_NUMBER, area);
  put_le32(rec + FDB_AREA_FIRST_ENTRY, first_entry);
  put_le8(rec + FDB_AREA_WALK_FLAGS, walk_flags);
  return std::string(reinterpret_cast<const char*>(rec), sizeof rec);
}

uint32_t FileDbBuilder::add(const FdbEntryBuilder& entry) { return add_raw(entry.bytes()); }

uint32_t FileDbBuilder::add_raw(const std::string& bytes) {
  uint32_t at = uint32_t(dat_.size());
  dat_ += bytes;
  return at;
}

void FileDbBuilder::link(uint32_t from, uint32_t to) {
  // The entry at from must already be added; to is not checked, so a chain may also run in a
  // circle.
  put_le32(reinterpret_cast<uint8_t*>(&dat_[from + FDB_ENTRY_NEXT]), to);
}

void FileDbBuilder::area(uint16_t number, uint32_t first_entry, uint8_t walk_flags) {
  adx_ += fdb_area_bytes(number, first_entry, walk_flags);
}

void FileDbBuilder::write(const std::string& host_dir) const {
  write_file(host_dir + "/" + FDB_AREA_FILE, adx_);
  write_file(host_dir + "/" + FDB_DATA_FILE, dat_);
}
