/*
 * Turns the item records of one menu into text lines. write_menu_items walks the run of items that
 * the menu's entry points at, looks up each command code in the table of the file's layout and
 * passes the item to put_menu_item or put_old_menu_item, which share put_item_line. Silent and
 * unknown codes do not stop the walk, but an item that cannot be read from the file does.
 */
#include "tallow/menu_section.h"

#include <cstdio>

#include "tallow/ctl_writer.h"

namespace {

// The command name and the privilege of an item line are padded to these
// widths ("%-20s%-14s").
constexpr size_t kNameWidth = 20, kPrivWidth = 14;

void put_item_line(const TallowContext& ctx, MenuKind kind, const MenuItem& item, const char* name,
                   bool old_layout) {
  ctx.out.put('\t').field(name, kNameWidth).field(priv_name(item.priv), kPrivWidth);
  if (item.lock != 0) {
    ctx.out.put("  !");
    put_key_letters(ctx, item.lock);
    ctx.out.put("    ");
  }
  ctx.out.put('"').put(item.prompt.c_str()).put('"');
  // Tested first because both branches below read the argument.
  if ((kind == kMenuArgument || kind == kMenuOutside) && !item.has_argument) {
    ctx.out.put("  % no argument");
  } else if (kind == kMenuArgument) {
    ctx.out.put(" = ").put(item.argument.c_str());
  } else if (kind == kMenuOutside) {
    // A kind byte, then the command text (empty when the text is only the
    // kind byte, or nothing at all).
    uint8_t kind_byte = item.argument.empty() ? 0 : uint8_t(item.argument[0]);
    const char* command = item.argument.empty() ? "" : item.argument.c_str() + 1;
    // A kind byte without a word in this layout is written as its number: an unlisted 200 gives
    // "KIND200".
    if (const char* word = outside_kind_word(kind_byte, old_layout))
      ctx.out.put("  = ").put(word);
    else
      ctx.out.put("  = KIND").decimal(kind_byte);
    ctx.out.put("  ").put(command);
  }
  ctx.out.put('\n');
}

}  // namespace

void put_key_letters(const TallowContext& ctx, uint32_t lock) {
  // One letter for each of the 32 lock bits, and the terminating null.
  char letters[33];
  ctx.out.put(key_letters(lock, letters));
}

void put_menu_item(const TallowContext& ctx, MenuKind kind, const MenuItem& item, const char* name) {
  put_item_line(ctx, kind, item, name, false);
}

void put_old_menu_item(const TallowContext& ctx, MenuKind kind, bool skip, const MenuItem& item,
                       const char* name) {
  // No line end here, so the item line that follows becomes part of the comment.
  if (skip) ctx.out.put("% Skipping:");
  put_item_line(ctx, kind, item, name, true);
}

void put_menu_suggestion(const TallowContext& ctx, const char* name, const char* priv, const char* prompt) {
  ctx.out.put("%\t").field(name, kNameWidth).field(priv, kPrivWidth).put('"').put(prompt).put("\"\n");
}

void write_menu_items(const TallowContext& ctx, const MenuFile& file, const MenuLayout& layout, size_t entry_at,
                      bool skip) {
  // The entry holds the offset of the first item. The sum with j * item_size is done in size_t, so
  // it can pass 0xFFFF without wrapping back to the start of the file.
  size_t items = menu_word(file, entry_at + kMeItems);
  unsigned count = menu_word(file, entry_at + kMeCount);
  for (unsigned j = 0; j < count; j++) {
    MenuItem item;
    // With a count of 10 and a failure at j = 7, the comment reports 3 items skipped, the failing
    // one included.
    if (!read_menu_item(file, layout, items + j * layout.item_size, &item)) {
      // The run overruns the file: every later item would too.
      ctx.out.put("%\t Menu items past the end of the file: ").decimal(count - j).put(" skipped\n");
      return;
    }
    const MenuCommand* command =
        layout.old ? find_old_menu_command(item.command) : find_menu_command(item.command);
    if (command == nullptr) {
      ctx.out.put("\n%\n%\t Don't recognize ").hex(item.command).put("\n%\n");
      std::fprintf(stderr, "Don't recognize %x\n", unsigned(item.command));
    } else if (command->kind == kMenuSilent) {
      continue;
    } else if (layout.old) {
      // Either reason is enough to comment the line out: the command's own flag or the caller's
      // for the whole menu.
      put_old_menu_item(ctx, command->kind, command->skipped || skip, item, command->name);
    } else {
      put_menu_item(ctx, command->kind, item, command->name);
    }
  }
}
