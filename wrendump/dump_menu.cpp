// Menu files of both layouts (formats/menu_file.h): the header, then every
// menu and its items, decoded as TALLOW decodes them. Offsets and counts are
// checked against the file before anything is read through them.
#include "formats/menu_file.h"
#include "wrendump/dump.h"

namespace {

// A text of the file as read (menu_text, menu_text_at), null when absent.
Json text_or_null(bool present, const std::string& text) { return present ? Json(cp437_utf8(text)) : Json(nullptr); }

}  // namespace

// Works on the whole file in memory, so the early returns have nothing to close. Objects emitted
// before a fault stay in the dump.
int dump_menu(const std::string& path) {
  std::string bytes;
  if (read_input(path, kMenuFileLimit, &bytes, kKindMenu) != 1) return kDumpUnreadable;
  const MenuFile file = menu_file_of(bytes);
  // The version word takes two bytes, so this has to come before menu_word reads it.
  if (file.size < 2) return emit_error(path, 0, "no version word");
  const uint16_t version = menu_word(file, 0);
  const MenuLayout* layout = menu_layout_of(version);
  if (!layout) return emit_error(path, 0, "version word " + std::to_string(version) + ", neither 6 nor 2");
  // Makes the header and menu table reads below stay within the file, whichever layout was chosen.
  if (file.size < layout->header_size)
    return emit_error(path, 0, "shorter than the header of " + std::to_string(layout->header_size) + " bytes");
  Json head = record_head(path, "menu_file", 0);
  head["file_version"] = version;
  head["layout"] = layout->old ? "old" : "current";
  head["item_total"] = menu_word(file, kMnuItemTotal);
  emit(head);
  std::string text;
  for (int k = 0; k < layout->menu_count; ++k) {
    const size_t entry_at = kMnuMenus + size_t(k) * layout->entry_size;
    // items is the file offset of the menu's first item and count is how many follow; the loop
    // below relies on both.
    const uint16_t items = menu_word(file, entry_at + kMeItems), count = menu_word(file, entry_at + kMeCount);
    Json menu = record_head(path, "menu", entry_at);
    menu["menu"] = k;
    menu["items"] = items;
    menu["count"] = count;
    if (layout->has_titles) {
      const uint16_t title = menu_word(file, entry_at + kMeTitle);
      // Null both for the no-title mark and for an offset at which menu_text_at finds no text.
      // text_or_null takes text by reference, so it sees what menu_text_at stored whichever
      // argument is evaluated first.
      menu["title"] = title == kMnuNoTitle ? Json(nullptr) : text_or_null(menu_text_at(file, title, &text), text);
    }
    emit(menu);
    for (size_t j = 0; j < count; ++j) {
      // Items lie one after another: with items at 300 and an item size of 12, item 2 would be at
      // 324.
      const size_t at = size_t(items) + j * layout->item_size;
      MenuItem it;
      // A bad item ends the whole dump, so later menus are not shown.
      if (!read_menu_item(file, *layout, at, &it))
        return emit_error(path, at, "item " + std::to_string(j) + " of menu " + std::to_string(k) +
                                        " runs past the end of the file");
      Json item = record_head(path, "menu_item", at);
      item["menu"] = k;
      item["item"] = j;
      item["priv"] = it.priv;
      item["lock"] = it.lock;
      item["prompt"] = text_or_null(it.has_prompt, it.prompt);
      item["command"] = it.command;
      item["argument"] = text_or_null(it.has_argument, it.argument);
      emit(item);
    }
  }
  return kDumpWhole;
}
