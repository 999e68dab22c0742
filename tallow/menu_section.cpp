/*
 * Writes the section of a current layout menu file: a heading, then each menu's word, title, items
 * and END line. The position k picks both the word in kMenuWords and the entry in the file, so the
 * words must stay in the order of the entries. The item lines themselves come from
 * write_menu_items.
 */
#include "tallow/menu_section.h"

#include <string>

#include "tallow/context.h"

namespace {

constexpr const char* kMenuWords[] = {
    "MAIN",    "CONFIG",  "SYSOP",   "MESSAGE", "FILE",    "HISTORY", "WRed",    "LORE",
    "SECTION", "CUSTOM1", "CUSTOM2", "CUSTOM3", "CUSTOM4", "CUSTOM5", "CUSTOM6",
};
static_assert(sizeof kMenuWords / sizeof kMenuWords[0] == size_t(kMenuLayout.menu_count), "one word per menu");

}  // namespace

void write_menu_section(const TallowContext& ctx, LanguageNamesCapitalised names, const MenuFile& file,
                        int language) {
  ctx.out.put("%\n%\nMENU SECTION for ").put(menu_language_name(ctx, names, language)).put("\n%\n");
  for (int k = 0; k < kMenuLayout.menu_count; k++) {
    size_t entry_at = kMnuMenus + size_t(k) * kMenuLayout.entry_size;
    // Only the stored count is looked at, so a menu whose items all turn out silent still gets its
    // heading and END line.
    if (!ctx.opt.full_listing && menu_word(file, entry_at + kMeCount) == 0) continue;
    uint16_t title_at = menu_word(file, entry_at + kMeTitle);
    ctx.out.put("%\n  ").put(kMenuWords[k]).put(" MENU");
    if (title_at == kMnuNoTitle) {
      ctx.out.put('\n');
    } else {
      // Only 0xFFFF means no title: any other offset, 0 included (the
      // version word), names the text the title is read from.
      std::string title;
      menu_text_at(file, title_at, &title);
      ctx.out.put("\t\"").put(title.c_str()).put("\"\n");
    }
    write_menu_items(ctx, file, kMenuLayout, entry_at, false);
    ctx.out.put(" END Menu\n%\n");
  }
  ctx.out.put("%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n");
}
