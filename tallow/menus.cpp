#include "tallow/menus.h"

#include "tallow/menu_file.h"
#include "tallow/menu_section.h"

void write_menus(const TallowContext& ctx, LanguageNamesCapitalised names) {
  // The record holds twelve language names; a larger count is not followed
  // past them.
  int count = ctx.prm.s8(kPrmLanguageCount);
  if (count > kPrmLanguageFields) count = kPrmLanguageFields;
  for (int i = 0; i < count; i++) {
    MenuFile file;
    if (prm_version(ctx) == kPrmVersion18) {
      if (load_menu_file(ctx, names, i, &file) == kMenuLoaded) write_menu_section(ctx, names, file, i);
    } else {
      if (load_old_menu_file(ctx, names, i, &file) == kMenuLoaded)
        write_old_menu_section(ctx, names, file, i);
    }
  }
}
