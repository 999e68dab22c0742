// Builds menu files (.MNU) of both layouts (formats/menu_file.h) for tests
// and the sample board, and runs TALLOW to get at the bytes its menu
// sections add.
//
// File layout written: the header, then every menu's items in menu order as
// one array, then the texts. Offsets are byte offsets from the file start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/menu_file.h"
#include "testkit/files.h"

struct MenuItemSpec {
  uint8_t priv = 0x50;                  // Normal
  uint32_t lock = 0;
  std::optional<std::string> prompt;    // nullopt: offset 0
  uint16_t command = 0;
  std::optional<std::string> argument;  // nullopt: offset 0; outside commands start with their kind byte
};

struct MenuSpec {
  std::optional<std::string> title;     // current layout only; nullopt: 0xFFFF
  std::vector<MenuItemSpec> items;
};

// Current layout: version 6, 15 menus (missing ones are empty).
constexpr size_t kMenuHeaderSize = kMenuLayout.header_size;
constexpr size_t kMenuItemSize = kMenuLayout.item_size;
// Old layout: version 2, 9 menus.
constexpr size_t kOldMenuHeaderSize = kOldMenuLayout.header_size;
constexpr size_t kOldMenuItemSize = kOldMenuLayout.item_size;

std::string build_menu_file(const std::vector<MenuSpec>& menus);
std::string build_old_menu_file(const std::vector<MenuSpec>& menus);

// File offset of menu k's entry (both layouts), and of its three words.
constexpr size_t menu_entry_at(int k, bool old) {
  return kMnuMenus + size_t(k) * (old ? kOldMenuLayout : kMenuLayout).entry_size;
}

// Overwrites a u16 at `off` of built bytes.
void patch_le16(std::string* bytes, size_t off, uint16_t value);

// Expected item lines: a tab, the name in 20 columns, the privilege word in
// 14, then the quoted prompt; `keys` non-empty puts "  !keys" and four blanks
// before the prompt. No line end.
std::string menu_item_line(const std::string& name, const std::string& priv, const std::string& prompt,
                           const std::string& keys = "");
// A suggestion line of the old layout, line end included.
std::string menu_suggestion_line(const std::string& name, const std::string& priv, const std::string& prompt);

// A parameter file (version 18 or 17) for menu runs: system_path C:\SYS\,
// the menu directory `lang_dir` (nullopt: absent), `language_count` and the
// language names (nullopt entries stay absent).
std::string menu_board_prm(uint8_t version, int8_t language_count,
                           const std::vector<std::optional<std::string>>& languages,
                           const std::optional<std::string>& lang_dir = std::string("C:\\LANG\\"));

// What TALLOW's menu sections added to a run.
struct MenuRun {
  bool framed = false;  // the run had the shape header/sections, "%\n", menus, "\n\n\n"
  int status = -1;
  std::string out;      // the menu bytes between "%\n" and the closing "\n\n\n"
  std::string err;      // standard error after "\nMenu definitions...\n"
};

// Runs `program` in `board_dir` (also drive C:) on BBS.PRM, once with -NOM
// and once without, both with -NOS and `args`, and returns the difference.
// Comparing the difference byte for byte compares both whole streams.
MenuRun run_menu_sections(const std::string& program, const std::string& board_dir,
                          const std::vector<std::string>& args = {});

// A board in a fresh directory for menu runs: BBS.PRM in its root, which is
// also drive C: and the current directory of the runs.
class MenuBoard {
 public:
  explicit MenuBoard(std::string program) : program_(std::move(program)) {}
  void prm(const std::string& bytes) { write_file(dir_ / "BBS.PRM", bytes); }
  // A file under the root, e.g. "LANG/ENGLISH.MNU" or "ENGLISH.MNU".
  void file(const std::string& relative, const std::string& bytes) { write_file(dir_ / relative, bytes); }
  MenuRun run(const std::vector<std::string>& args = {}) const { return run_menu_sections(program_, dir_.path(), args); }

 private:
  std::string program_;
  TempDir dir_;
};
