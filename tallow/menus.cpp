#include "tallow/menus.h"

#include "tallow/menu_file.h"
#include "tallow/menu_section.h"
#include "tallow/tallow.h"

void write_menus() {
  // The record holds twelve language names; a larger count is not followed
  // past them.
  int count = prm.s8(PRM_LANGUAGE_COUNT);
  if (count > PRM_LANGUAGE_FIELDS) count = PRM_LANGUAGE_FIELDS;
  for (int i = 0; i < count; i++) {
    if (prm_version() == PRM_VERSION_18) {
      if (load_menu_file(i) == MENU_LOADED) write_menu_section(i);
    } else {
      if (load_old_menu_file(i) == MENU_LOADED) write_old_menu_section(i);
    }
    release_menus();
  }
}
