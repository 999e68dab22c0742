// Menu files (.MNU), one per language, held whole in memory and read
// through their offsets.
//
// Current layout (version word 6), header of 94 bytes:
//   0 u16 file_version, 2 u16 item_total, 4 fifteen menu entries of 6 bytes:
//   u16 items (offset of the first item), u16 count, u16 title (0xFFFF none).
//   Items of 12 bytes: u8 priv, u8 (unused), u32 lock, u16 prompt,
//   u16 command, u16 argument (0 none).
// Old layout (version word 2), header of 40 bytes:
//   0 u16 file_version, 2 u16 item_total, 4 nine menu entries of 4 bytes:
//   u16 items, u16 count. Items of 11 bytes: u8 priv, u32 lock, u16 prompt,
//   u16 command, u16 argument.
// Offsets count from the start of the file; texts are NUL-terminated.
//
// Nothing in a menu file is trusted: every item and text is checked against
// the loaded bytes before it is read (see read_menu_item, menu_text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct MenuLayout {
  uint16_t version;     // the file_version word
  size_t header_size;
  int menu_count;
  size_t entry_size;
  bool has_titles;
  size_t item_size;
  size_t item_priv, item_lock, item_prompt, item_command, item_argument;
  bool old;             // selects the old command table and kind words
};

constexpr size_t kMnuItemTotal = 2;
constexpr size_t kMnuMenus = 4;     // first menu entry
constexpr size_t kMeItems = 0;
constexpr size_t kMeCount = 2;
constexpr size_t kMeTitle = 4;      // current layout only
constexpr uint16_t kMnuNoTitle = 0xFFFF;

constexpr MenuLayout kMenuLayout{6, 94, 15, 6, true, 12, 0, 2, 6, 8, 10, false};
constexpr MenuLayout kOldMenuLayout{2, 40, 9, 4, false, 11, 0, 1, 5, 7, 9, true};

// The layout a file_version word names; nullptr for any other word.
const MenuLayout* menu_layout_of(uint16_t version);

// No u16 offset or count reaches past this, so nothing beyond it is read.
constexpr size_t kMenuFileLimit = size_t(1) << 20;

struct MenuFile {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

// A copy of the bytes of a file read whole, as a MenuFile.
MenuFile menu_file_of(const std::string& bytes);

// One item, decoded.
struct MenuItem {
  uint8_t priv = 0;
  uint32_t lock = 0;
  uint16_t command = 0;
  bool has_prompt = false;
  std::string prompt;     // "" when the offset is 0 or outside the file
  bool has_argument = false;
  std::string argument;   // meaningful when has_argument
};

// The header word at `off`, 0 when the file is too short for it.
uint16_t menu_word(const MenuFile& file, size_t off);
// The text at `offset`: the bytes up to its NUL or the end of the file.
// False (text empty) when the offset lies outside the file.
bool menu_text_at(const MenuFile& file, size_t offset, std::string* text);
// The same for the offset of a prompt or argument, where 0 means none:
// false (text empty) when the offset is 0 or lies outside the file.
bool menu_text(const MenuFile& file, uint16_t offset, std::string* text);
// Decodes the item at file offset `at`; false when it does not lie wholly
// inside the file.
bool read_menu_item(const MenuFile& file, const MenuLayout& layout, size_t at, MenuItem* item);
