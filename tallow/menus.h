// The menu sections, one per language.
#pragma once

void write_menus();
