/*
 * Builds the sample board in the directory given as the sole argument. The steps run in order and
 * stop at the first that returns false.
 */
#include <cstdio>

#include "examples/gen/board.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_board DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = board_add_parameters(dir) && board_add_areas(dir) && board_add_menus(dir) &&
            board_add_users(dir) && board_add_file_database(dir) &&
            board_add_old_parameters(dir);
  if (!ok) {
    std::fprintf(stderr, "make_board: cannot write the board under %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
