// Menu files of both layouts (the layouts of tallow/menu_file.h): the
// header, then every menu and its items. Offsets and counts are checked
// against the file before anything is read through them.
#include "common/le.h"
#include "tallow/menu_file.h"
#include "wrendump/dump.h"

namespace {

// The NUL-terminated text at `offset`, null when 0 (none) or outside the file.
Json text_at(const std::string& f, uint16_t offset, bool zero_is_none) {
  if ((zero_is_none && offset == 0) || offset >= f.size()) return nullptr;
  const size_t end = f.find('\0', offset);
  return cp437_utf8(f.substr(offset, end == std::string::npos ? std::string::npos : end - offset));
}

}  // namespace

int dump_menu(const std::string& path) {
  std::string f;
  if (read_input(path, kMenuFileLimit, &f, kKindMenu) != 1) return kDumpUnreadable;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(f.data());
  if (f.size() < 2) return emit_error(path, 0, "no version word");
  const uint16_t version = le16(b);
  const MenuLayout* layout = version == kMenuLayout.version      ? &kMenuLayout
                             : version == kOldMenuLayout.version ? &kOldMenuLayout
                                                                 : nullptr;
  if (!layout) return emit_error(path, 0, "version word " + std::to_string(version) + ", neither 6 nor 2");
  if (f.size() < layout->header_size)
    return emit_error(path, 0, "shorter than the header of " + std::to_string(layout->header_size) + " bytes");
  Json head = record_head(path, "menu_file", 0);
  head["file_version"] = version;
  head["layout"] = layout->old ? "old" : "current";
  head["item_total"] = le16(b + kMnuItemTotal);
  emit(head);
  for (int k = 0; k < layout->menu_count; ++k) {
    const size_t entry_at = kMnuMenus + size_t(k) * layout->entry_size;
    const uint16_t items = le16(b + entry_at + kMeItems), count = le16(b + entry_at + kMeCount);
    Json menu = record_head(path, "menu", entry_at);
    menu["menu"] = k;
    menu["items"] = items;
    menu["count"] = count;
    if (layout->has_titles) {
      const uint16_t title = le16(b + entry_at + kMeTitle);
      menu["title"] = title == kMnuNoTitle ? Json(nullptr) : text_at(f, title, false);
    }
    emit(menu);
    for (size_t j = 0; j < count; ++j) {
      const size_t at = size_t(items) + j * layout->item_size;
      if (at + layout->item_size > f.size())
        return emit_error(path, at, "item " + std::to_string(j) + " of menu " + std::to_string(k) +
                                        " runs past the end of the file");
      const uint8_t* it = b + at;
      Json item = record_head(path, "menu_item", at);
      item["menu"] = k;
      item["item"] = j;
      item["priv"] = le8(it + layout->item_priv);
      item["lock"] = le32(it + layout->item_lock);
      item["prompt"] = text_at(f, le16(it + layout->item_prompt), true);
      item["command"] = le16(it + layout->item_command);
      item["argument"] = text_at(f, le16(it + layout->item_argument), true);
      emit(item);
    }
  }
  return kDumpWhole;
}
