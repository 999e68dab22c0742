// The MENU SECTION of a loaded menu file, one line per item.
#pragma once

#include <cstdint>

#include "tallow/context.h"
#include "tallow/menu_codes.h"
#include "tallow/menu_file.h"

// The section of the loaded current (old) layout menu `file`, headed by the
// name of language `language`.
void write_menu_section(const TallowContext& ctx, LanguageNamesCapitalised names, const MenuFile& file,
                        int language);
void write_old_menu_section(const TallowContext& ctx, LanguageNamesCapitalised names, const MenuFile& file,
                            int language);

// One item line; the old form starts with "% Skipping:" when `skip` is set.
void put_menu_item(const TallowContext& ctx, MenuKind kind, const MenuItem& item, const char* name);
void put_old_menu_item(const TallowContext& ctx, MenuKind kind, bool skip, const MenuItem& item,
                       const char* name);
// "%\t%-20s%-14s\"%s\"\n": a commented line for a command the old layout lacks.
void put_menu_suggestion(const TallowContext& ctx, const char* name, const char* priv, const char* prompt);
// The key letter of every set bit of the lock, nothing else.
void put_key_letters(const TallowContext& ctx, uint32_t lock);

// The item lines of the menu whose entry is at `entry_at` in the loaded
// `file`; `skip` comments out every line (old echo and matrix menus).
void write_menu_items(const TallowContext& ctx, const MenuFile& file, const MenuLayout& layout, size_t entry_at,
                      bool skip);
