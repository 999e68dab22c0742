// The sample board, one piece per file; each adds its files under `dir`
// (a host directory) and returns false when it cannot write them.
#pragma once

#include <string>

bool board_add_parameters(const std::string& dir);
bool board_add_areas(const std::string& dir);
bool board_add_menus(const std::string& dir);
bool board_add_users(const std::string& dir);
bool board_add_file_database(const std::string& dir);
