#include "tallow/menus.h"

void write_menus() {}
