#include "examples/gen/board.h"

bool board_add_parameters(const std::string&) { return true; }
