#include "examples/gen/board.h"

bool board_add_menus(const std::string&) { return true; }
