#include "examples/gen/board.h"

bool board_add_file_database(const std::string&) { return true; }
