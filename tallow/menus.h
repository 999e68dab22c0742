// The menu sections, one per language, named after the texts the LANGUAGE
// section capitalised.
#pragma once

#include "tallow/context.h"

void write_menus(const TallowContext& ctx, LanguageNamesCapitalised names);
