// Loading the menu files, one per language: "%s%s.MNU" from the menu
// directory and the language name. Their layouts and the decoding of their
// items: formats/menu_file.h.
#pragma once

#include "formats/menu_file.h"
#include "tallow/context.h"

// Results of the loaders.
constexpr int kMenuLoaded = 0;
constexpr int kMenuNotFound = -1;    // no file, or open / read failed
constexpr int kMenuBadVersion = -2;  // wrong version word, or shorter than its header
constexpr int kMenuNoMemory = -3;

// Loads the current (old) layout menu file of language `language` into
// *file, writing "Getting menus from" on the run's output once the file is
// found. The file is "<LANGDIR><language name>.MNU", both texts as the
// LANGUAGE section left them in the record; else ENGLISH.MNU in the current
// directory.
int load_menu_file(const TallowContext& ctx, LanguageNamesCapitalised names, int language, MenuFile* file);
int load_old_menu_file(const TallowContext& ctx, LanguageNamesCapitalised names, int language,
                       MenuFile* file);

// The parameter record's texts the menu files are named after (as the
// LANGUAGE section left them, capitalised); "" when absent.
const char* menu_language_name(const TallowContext& ctx, LanguageNamesCapitalised names, int language);
