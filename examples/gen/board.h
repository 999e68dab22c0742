// The sample board, one piece per file; each adds its files under `dir`
// (a host directory) and returns false when it cannot write them.
#pragma once

#include <string>

bool board_add_parameters(const std::string& dir);
bool board_add_areas(const std::string& dir);
bool board_add_menus(const std::string& dir);
bool board_add_users(const std::string& dir);
bool board_add_file_database(const std::string& dir);
bool board_add_old_parameters(const std::string& dir);  // OLD.PRM, version 17

// Where things live. The board root is the directory DOS sees as drive C:
// (WREN_DRIVE_C); the parameter file is C:\BBS.PRM.
constexpr const char* kBoardParameterFile = "BBS.PRM";           // in the root
constexpr const char* kBoardSystemDir = "C:\\SYS\\";             // SysFile.Dat, SysMsg.Dat, indexes, USER.DAT
constexpr const char* kBoardLanguageDir = "C:\\LANG\\";          // menu files
constexpr const char* kBoardFileAreaRoot = "C:\\FILES\\";        // one sub-directory per file area
constexpr const char* kBoardMessageAreaRoot = "C:\\MSGS\\";      // one sub-directory per message area
constexpr const char* kBoardNetInfoDir = "C:\\NET\\";            // netinfo_path

// The board's two languages (language 0 and 1 of the parameter file); each
// has its menu file <name>.MNU in kBoardLanguageDir.
constexpr const char* kBoardLanguages[] = {"ENGLISH", "FRENCH"};
