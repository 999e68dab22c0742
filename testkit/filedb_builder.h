// Fixture builder for the board's file database: filesbbs.adx (18-byte area
// records) and filesbbs.dat (entries of a 64-byte fixed part and three
// texts). Fields are set through the offsets of formats/file_db.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/file_db.h"

struct FdbEntryBuilder {
  uint8_t fixed[kFdbEntryFixedSize] = {};
  std::string desc, extra, other;

  FdbEntryBuilder(uint16_t area, const std::string& file_name, uint8_t flags);
  FdbEntryBuilder& description(const std::string& text);
  FdbEntryBuilder& extra_text(const std::string& text);
  FdbEntryBuilder& other_text(const std::string& text);
  FdbEntryBuilder& next(uint32_t offset);
  // The fixed part with the lengths of the three texts, then the texts.
  std::string bytes() const;
};

// One 18-byte filesbbs.adx record.
std::string fdb_area_bytes(uint16_t area, uint32_t first_entry, uint8_t walk_flags = 0);

class FileDbBuilder {
 public:
  // Appends an entry to filesbbs.dat and returns its offset.
  uint32_t add(const FdbEntryBuilder& entry);
  // Appends raw bytes to filesbbs.dat (filler, broken entries).
  uint32_t add_raw(const std::string& bytes);
  // Points next_entry of the entry at `from` to `to`.
  void link(uint32_t from, uint32_t to);
  // Appends an area record to filesbbs.adx.
  void area(uint16_t number, uint32_t first_entry, uint8_t walk_flags = 0);

  std::string& dat() { return dat_; }
  std::string& adx() { return adx_; }
  // Writes filesbbs.adx and filesbbs.dat into a host directory.
  void write(const std::string& host_dir) const;

 private:
  std::string dat_, adx_;
};
