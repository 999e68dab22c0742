// A whole MARKSEED run on a fuzzed board:
// "markseed C:\SYS\USER.DAT C:\SYS\SysMsg.Dat". Input: a bundle of the files.
#include <string>
#include <vector>

#include "fuzz/support/board_bundle.h"
#include "fuzz/support/child_run.h"
#include "fuzz/support/fuzz_util.h"

int markseed_main(int argc, char** argv);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_program_server(markseed_main);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = fuzz::scratch_dir() + "/board";
  fuzz::lay_out_board(root, fuzz::kMarkseedBoard, fuzz::board_slots(fuzz::kMarkseedBoard), data, size);
  std::vector<std::string> args = {"markseed", "C:\\SYS\\USER.DAT", "C:\\SYS\\SysMsg.Dat"};
  fuzz::run_program(root, args, {"SOURCE_DATE_EPOCH=800000000"}, {0, 2});
  return 0;
}
