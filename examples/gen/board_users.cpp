#include "examples/gen/board.h"

bool board_add_users(const std::string&) { return true; }
