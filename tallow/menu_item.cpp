/*
 * Turns the item run of one menu into control file lines, for both layouts. write_menu_items takes
 * the run's offset and count from the menu entry, decodes each item, looks its code up in the
 * table of the layout and passes it to put_menu_item or put_old_menu_item. Both end in
 * put_item_line, so the two layouts share one line format and differ in the kind words and the
 * skip prefix.
 */
#include "tallow/menu_section.h"

#include <cstdio>

#include "tallow/ctl_writer.h"

namespace {

// Name and privilege are padded to 20 and 14 columns. A nonzero lock adds "!" and its key letters
// between the privilege and the prompt; a zero lock leaves that part out.
void put_item_line(const TallowContext& ctx, MenuKind kind, const MenuItem& item, const char* name,
                   bool old_layout) {
  if (item.lock != 0) {
    std::fprintf(ctx.out, "\t%-20s%-14s  !", name, priv_name(item.priv));
    put_key_letters(ctx, item.lock);
    std::fprintf(ctx.out, "    \"%s\"", item.prompt.c_str());
  } else {
    std::fprintf(ctx.out, "\t%-20s%-14s\"%s\"", name, priv_name(item.priv), item.prompt.c_str());
  }
  // A missing argument is told apart from an empty one: has_argument is false when the offset was
  // 0 or outside the file, while an empty text still prints " = ".
  if ((kind == kMenuArgument || kind == kMenuOutside) && !item.has_argument) {
    std::fputs("  % no argument", ctx.out);
  } else if (kind == kMenuArgument) {
    std::fprintf(ctx.out, " = %s", item.argument.c_str());
  } else if (kind == kMenuOutside) {
    // A kind byte, then the command text (empty when the text is only the
    // kind byte, or nothing at all).
    uint8_t kind_byte = item.argument.empty() ? 0 : uint8_t(item.argument[0]);
    const char* command = item.argument.empty() ? "" : item.argument.c_str() + 1;
    if (const char* word = outside_kind_word(kind_byte, old_layout))
      std::fprintf(ctx.out, "  = %s  %s", word, command);
    else
      std::fprintf(ctx.out, "  = KIND%u  %s", unsigned(kind_byte), command);
  }
  std::fputs("\n", ctx.out);
}

}  // namespace

void put_key_letters(const TallowContext& ctx, uint32_t lock) {
  // Room for one letter for each of the 32 lock bits and the closing NUL.
  char letters[33];
  std::fputs(key_letters(lock, letters), ctx.out);
}

void put_menu_item(const TallowContext& ctx, MenuKind kind, const MenuItem& item, const char* name) {
  put_item_line(ctx, kind, item, name, false);
}

void put_old_menu_item(const TallowContext& ctx, MenuKind kind, bool skip, const MenuItem& item,
                       const char* name) {
  if (skip) std::fputs("% Skipping:", ctx.out);
  put_item_line(ctx, kind, item, name, true);
}

void put_menu_suggestion(const TallowContext& ctx, const char* name, const char* priv, const char* prompt) {
  std::fprintf(ctx.out, "%%\t%-20s%-14s\"%s\"\n", name, priv, prompt);
}

void write_menu_items(const TallowContext& ctx, const MenuFile& file, const MenuLayout& layout, size_t entry_at,
                      bool skip) {
  size_t items = menu_word(file, entry_at + kMeItems);
  unsigned count = menu_word(file, entry_at + kMeCount);
  for (unsigned j = 0; j < count; j++) {
    MenuItem item;
    // Items lie back to back: with a run at offset 94 and 12-byte items, item 2 is read at 94 + 2
    // * 12 = 118.
    if (!read_menu_item(file, layout, items + j * layout.item_size, &item)) {
      // The run overruns the file: every later item would too.
      std::fprintf(ctx.out, "%%\t Menu items past the end of the file: %u skipped\n", count - j);
      return;
    }
    const MenuCommand* command =
        layout.old ? find_old_menu_command(item.command) : find_menu_command(item.command);
    // An unlisted code is reported in the output and on standard error, and the loop goes on with
    // the next item.
    if (command == nullptr) {
      std::fprintf(ctx.out, "\n%%\n%%\t Don't recognize %x\n%%\n", unsigned(item.command));
      std::fprintf(stderr, "Don't recognize %x\n", unsigned(item.command));
    } else if (command->kind == kMenuSilent) {
      continue;
    } else if (layout.old) {
      // A line is commented out if either its command or its whole menu is marked as skipped.
      put_old_menu_item(ctx, command->kind, command->skipped || skip, item, command->name);
    } else {
      put_menu_item(ctx, command->kind, item, command->name);
    }
  }
}
