/*
 * Assembles the two database files in memory as byte strings. An entry builder fills a zeroed
 * fixed record and keeps three texts beside it; bytes() joins them, and the file builder appends
 * the result and returns the offset where it begins. Those offsets are what area records and entry
 * links hold, so link() can join two entries once both are in place. The disk is not touched until
 * write().
 */
#include "testkit/filedb_builder.h"

#include <algorithm>
#include <cstring>

#include "common/le.h"
#include "testkit/files.h"

FdbEntryBuilder::FdbEntryBuilder(uint16_t area, const std::string& file_name, uint8_t flags) {
  put_le16(fixed + kFdbEntryArea, area);
  // A longer name is cut to leave the field's last byte zero, so the name stays terminated.
  std::memcpy(fixed + kFdbEntryFileName, file_name.data(),
              std::min(file_name.size(), kFdbEntryFileNameSize - 1));
  put_le8(fixed + kFdbEntryFlags, flags);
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
  put_le32(fixed + kFdbEntryNext, offset);
  return *this;
}

std::string FdbEntryBuilder::bytes() const {
  uint8_t head[kFdbEntryFixedSize];
  // The lengths go into a copy: the builder stays unchanged and bytes() can be called again after
  // a text is replaced.
  std::memcpy(head, fixed, sizeof head);
  // The lengths narrow to their fields, so keep the description below 65536 bytes and the other
  // two texts below 256.
  put_le16(head + kFdbEntryDescLen, uint16_t(desc.size()));
  put_le8(head + kFdbEntryExtraLen, uint8_t(extra.size()));
  put_le8(head + kFdbEntryOtherLen, uint8_t(other.size()));
  return std::string(reinterpret_cast<const char*>(head), sizeof head) + desc + extra + other;
}

std::string fdb_area_bytes(uint16_t area, uint32_t first_entry, uint8_t walk_flags) {
  uint8_t rec[kFdbAreaSize] = {};
  put_le16(rec + kFdbAreaNumber, area);
  put_le32(rec + kFdbAreaFirstEntry, first_entry);
  put_le8(rec + kFdbAreaWalkFlags, walk_flags);
  return std::string(reinterpret_cast<const char*>(rec), sizeof rec);
}

uint32_t FileDbBuilder::add(const FdbEntryBuilder& entry) { return add_raw(entry.bytes()); }

uint32_t FileDbBuilder::add_raw(const std::string& bytes) {
  uint32_t at = uint32_t(dat_.size());
  dat_ += bytes;
  return at;
}

void FileDbBuilder::link(uint32_t from, uint32_t to) {
  // Overwrites four bytes in place, so `from` must be the offset of an entry already added.
  put_le32(reinterpret_cast<uint8_t*>(&dat_[from + kFdbEntryNext]), to);
}

void FileDbBuilder::area(uint16_t number, uint32_t first_entry, uint8_t walk_flags) {
  adx_ += fdb_area_bytes(number, first_entry, walk_flags);
}

void FileDbBuilder::write(const std::string& host_dir) const {
  write_file(host_dir + "/" + kFdbAreaFile, adx_);
  write_file(host_dir + "/" + kFdbDataFile, dat_);
}
