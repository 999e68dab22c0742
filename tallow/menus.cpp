#include "tallow/menus.h"

#include "tallow/menu_file.h"
#include "tallow/menu_section.h"

void write_menus(const TallowContext& ctx, LanguageNamesCapitalised names) {
  // The record holds twelve language names; a larger count is not followed
  // past them.
  int count = ctx.prm.s8(PRM_LANGUAGE_COUNT);
  if (count > PRM_LANGUAGE_FIELDS) count = PRM_LANGUAGE_FIELDS;
  for (int i = 0; i < count; i++) {
    MenuFile file;
    if (prm_version(ctx) == PRM_VERSION_18) {
      if (load_menu_file(ctx, names, i, &file) == MENU_LOADED) write_menu_section(ctx, names, file, i);
    } else {
      if (load_old_menu_file(ctx, names, i, &file) == MENU_LOADED)
        write_old_menu_section(ctx, names, file, i);
    }
  }
}
