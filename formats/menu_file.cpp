/*
 * Decodes a menu file from a copy held in memory: the version word selects a layout, and
 * read_menu_item uses its offsets to take an item apart and fetch its texts. Reads are checked
 * against file.size first, so a bad offset gives 0, false or an empty text.
 */
#include "formats/menu_file.h"

#include <cstring>

#include "common/le.h"

const MenuLayout* menu_layout_of(uint16_t version) {
  if (version == kMenuLayout.version) return &kMenuLayout;
  if (version == kOldMenuLayout.version) return &kOldMenuLayout;
  return nullptr;
}

MenuFile menu_file_of(const std::string& bytes) {
  MenuFile file;
  // Empty input still gets one byte, so the pointer is never null; size stays 0.
  file.bytes.reset(new uint8_t[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  file.size = bytes.size();
  return file;
}

uint16_t menu_word(const MenuFile& file, size_t off) {
  return off + 2 <= file.size ? le16(file.bytes.get() + off) : 0;
}

bool menu_text(const MenuFile& file, uint16_t offset, std::string* text) {
  if (offset == 0) {
    text->clear();
    return false;
  }
  return menu_text_at(file, offset, text);
}

bool menu_text_at(const MenuFile& file, size_t offset, std::string* text) {
  text->clear();
  if (offset >= file.size) return false;
  const uint8_t* start = file.bytes.get() + offset;
  size_t room = file.size - offset;
  const void* nul = std::memchr(start, 0, room);
  size_t len = nul ? size_t(static_cast<const uint8_t*>(nul) - start) : room;
  text->assign(reinterpret_cast<const char*>(start), len);
  return true;
}

bool read_menu_item(const MenuFile& file, const MenuLayout& layout, size_t at, MenuItem* item) {
  // Testing `at` first keeps the subtraction from wrapping. With 100 bytes and 12-byte items, 88
  // is the last offset accepted.
  if (at > file.size || file.size - at < layout.item_size) return false;
  const uint8_t* p = file.bytes.get() + at;
  item->priv = p[layout.item_priv];
  item->lock = le32(p + layout.item_lock);
  item->command = le16(p + layout.item_command);
  // A bad text offset only clears its flag; the item still decodes.
  item->has_prompt = menu_text(file, le16(p + layout.item_prompt), &item->prompt);
  item->has_argument = menu_text(file, le16(p + layout.item_argument), &item->argument);
  return true;
}
