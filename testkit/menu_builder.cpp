/*
 * Builds menu and parameter files as byte strings, formats expected output lines, and isolates
 * what a program prints for its menus. Both menu layouts go through build(), which takes its sizes
 * and field offsets from a layout table. run_menu_sections() runs the program without and with its
 * menu part and uses the first run's output to find where the menu bytes begin and end in the
 * second.
 */
#include "testkit/menu_builder.h"

#include "common/le.h"
#include "formats/prm.h"
#include "testkit/prm_builder.h"
#include "testkit/run.h"

namespace {

void put16(std::string* bytes, uint16_t value) {
  bytes->push_back(char(value & 0xFF));
  bytes->push_back(char(value >> 8));
}

constexpr size_t kItemRoom = 16;
static_assert(kMenuLayout.item_size <= kItemRoom && kOldMenuLayout.item_size <= kItemRoom, "an item fits");

// Header, items and texts grow as three strings in one pass and are joined at the end. Menus
// beyond the layout's count are dropped, from the total as well, and missing ones are written with
// no items.
std::string build(const std::vector<MenuSpec>& menus, bool old) {
  const MenuLayout& layout = old ? kOldMenuLayout : kMenuLayout;
  const int menu_count = layout.menu_count;
  const size_t header = layout.header_size;
  const size_t item_size = layout.item_size;
  size_t total = 0;
  for (int k = 0; k < menu_count && size_t(k) < menus.size(); k++) total += menus[size_t(k)].items.size();

  std::string texts;
  // Text offsets are given out while items are still being added, so the items must be counted
  // beforehand. With a header of 100 bytes and three items of 10, the texts would begin at 130; a
  // first text "Go" takes 130 to 132 with its zero, and the next starts at 133.
  size_t texts_at = header + total * item_size;
  // A missing text yields `none`, while an empty one still takes a zero byte and an offset of its
  // own. Offsets are 16 bits wide, so each text must start below 65536.
  auto text_offset = [&](const std::optional<std::string>& t, uint16_t none) -> uint16_t {
    if (!t) return none;
    size_t at = texts_at + texts.size();
    texts += *t;
    texts.push_back('\0');
    return uint16_t(at);
  };

  std::string head, items;
  put16(&head, layout.version);
  put16(&head, uint16_t(total));
  for (int k = 0; k < menu_count; k++) {
    const MenuSpec empty;
    const MenuSpec& m = size_t(k) < menus.size() ? menus[size_t(k)] : empty;
    // A menu without items records the place where the next menu's items start.
    put16(&head, uint16_t(header + items.size()));
    put16(&head, uint16_t(m.items.size()));
    if (layout.has_titles) put16(&head, text_offset(m.title, kMnuNoTitle));
    for (const MenuItemSpec& it : m.items) {
      uint8_t item[kItemRoom] = {};
      item[layout.item_priv] = it.priv;
      put_le32(item + layout.item_lock, it.lock);
      put_le16(item + layout.item_prompt, text_offset(it.prompt, 0));
      put_le16(item + layout.item_command, it.command);
      put_le16(item + layout.item_argument, text_offset(it.argument, 0));
      // Only the layout's item size is stored, not the whole buffer; bytes no field covers stay
      // zero.
      items.append(reinterpret_cast<const char*>(item), layout.item_size);
    }
  }
  return head + items + texts;
}

std::string pad(const std::string& s, size_t width) {
  return s + std::string(s.size() < width ? width - s.size() : 0, ' ');
}

}  // namespace

std::string menu_item_line(const std::string& name, const std::string& priv, const std::string& prompt,
                           const std::string& keys) {
  // Padding never cuts: a name longer than 20 characters pushes the later columns to the right.
  std::string head = "\t" + pad(name, 20) + pad(priv, 14);
  return keys.empty() ? head + "\"" + prompt + "\"" : head + "  !" + keys + "    \"" + prompt + "\"";
}

std::string menu_suggestion_line(const std::string& name, const std::string& priv, const std::string& prompt) {
  return "%" + menu_item_line(name, priv, prompt) + "\n";
}

std::string build_menu_file(const std::vector<MenuSpec>& menus) { return build(menus, false); }
std::string build_old_menu_file(const std::vector<MenuSpec>& menus) { return build(menus, true); }

std::string menu_board_prm(uint8_t version, int8_t language_count,
                           const std::vector<std::optional<std::string>>& languages,
                           const std::optional<std::string>& lang_dir) {
  const bool v17 = version == kPrmVersion17;
  // Version 17 keeps the head strings (system_path, lang_dir) in the same
  // order from 484 on, and six language names from 604 on.
  auto head = [&](size_t v18_off) { return v17 ? kPrm17InitString + (v18_off - kPrmInitString) : v18_off; };
  PrmBuilder b(version);
  b.s8(kPrmLanguageCount, language_count);
  b.str(head(kPrmSystemPath), "C:\\SYS\\");
  if (lang_dir) b.str(head(kPrmLangDir), *lang_dir);
  // An absent name still uses up its two-byte slot, so the names after it keep their index.
  for (size_t i = 0; i < languages.size(); i++)
    if (languages[i]) b.str((v17 ? kPrm17Language : kPrmLanguage) + 2 * i, *languages[i]);
  return b.bytes();
}

void patch_le16(std::string* bytes, size_t off, uint16_t value) {
  (*bytes)[off] = char(value & 0xFF);
  (*bytes)[off + 1] = char(value >> 8);
}

MenuRun run_menu_sections(const std::string& program, const std::string& board_dir,
                          const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = board_dir;
  // The outputs are compared byte for byte, so both runs get the same directory, date and time
  // zone and differ only in -NOM.
  options.env = {{"WREN_DRIVE_C", board_dir}, {"SOURCE_DATE_EPOCH", "700000000"}, {"TZ", "UTC"}};
  std::vector<std::string> plain_args{"-NOS", "-NOM"}, menu_args{"-NOS"};
  for (const std::string& a : args) {
    plain_args.push_back(a);
    menu_args.push_back(a);
  }
  plain_args.push_back("BBS");
  menu_args.push_back("BBS");
  RunResult plain = run_program(program, plain_args, options);
  RunResult full = run_program(program, menu_args, options);

  MenuRun run;
  run.status = full.status;
  auto ends_with = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  auto starts_with = [](const std::string& s, const std::string& start) { return s.compare(0, start.size(), start) == 0; };
  const std::string tail = "\n\n\n";
  // Without a good baseline there is nothing to cut away: framed stays false and the texts empty,
  // but status already tells how the full run ended.
  if (plain.status != 0 || !ends_with(plain.out, tail)) return run;
  // The closing line ends come after the menus in the full run, so they move from the baseline's
  // end to the tail. A baseline of "X\n\n\n" asks for "X%\n", the menus, then "\n\n\n".
  const std::string head = plain.out.substr(0, plain.out.size() - tail.size()) + "%\n";
  const std::string err_head = plain.err + "\nMenu definitions...\n";
  // The length test keeps head and tail from sharing a line end: "X%\n\n\n" begins with "X%\n" and
  // ends with the tail, yet is one byte short, and the length taken below would wrap.
  run.framed = full.out.size() >= head.size() + tail.size() && starts_with(full.out, head) &&
               ends_with(full.out, tail) && starts_with(full.err, err_head);
  if (run.framed) {
    run.out = full.out.substr(head.size(), full.out.size() - head.size() - tail.size());
    run.err = full.err.substr(err_head.size());
  }
  return run;
}
