// The command codes of menu items and the names the MENU SECTION writes for
// them, for the current and the old menu file layout.
#pragma once

#include <cstdint>

// How an item line is written.
enum MenuKind : uint8_t {
  kMenuSilent = 0,    // known code that produces no line
  kMenuPlain = 1,     // command only
  kMenuArgument = 2,  // command " = " argument text
  kMenuOutside = 3,   // outside command: argument is a kind byte and a command text
};

struct MenuCommand {
  uint16_t code;
  MenuKind kind;
  bool skipped;  // old layout: always written as a "Skipping:" comment
  const char* name;
};

// The entry for a code of a current menu file; nullptr when unlisted.
const MenuCommand* find_menu_command(uint16_t code);
// The entry for a code of an old menu file; nullptr when unlisted.
const MenuCommand* find_old_menu_command(uint16_t code);

// The word naming an outside command's kind byte; nullptr when the layout
// has none for it.
const char* outside_kind_word(uint8_t kind, bool old_layout);
