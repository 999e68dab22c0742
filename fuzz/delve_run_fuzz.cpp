// A whole DELVE run on a fuzzed board, WREN=C:\BBS.PRM. Input: u8 mode
// (0 every area, 1 /F, 2 areas 1 and 2 named), then a bundle of the files.
#include <string>
#include <vector>

#include "fuzz/support/board_bundle.h"
#include "fuzz/support/child_run.h"
#include "fuzz/support/fuzz_util.h"

int delve_main(int argc, char** argv);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_program_server(delve_main);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string root = fuzz::scratch_dir() + "/board";
  fuzz::lay_out_board(root, fuzz::kDelveBoard, fuzz::board_slots(fuzz::kDelveBoard), data + 1, size - 1);
  std::vector<std::string> args = {"delve"};
  switch (data[0] % 3) {
    case 1: args.push_back("/F"); break;
    case 2: args.push_back("1"); args.push_back("2"); break;
    default: break;
  }
  fuzz::run_program(root, args, {"WREN=C:\\BBS.PRM"}, {0, 3});
  return 0;
}
