#include "examples/gen/board.h"

bool board_add_areas(const std::string&) { return true; }
