// A whole wrencheck run on a fuzzed board: "wrencheck [--json] C:\BBS" with
// the board root as drive C: and the current directory, the run confined
// to it. Input: u8 (bit 0 --json), then a bundle of the board's files. The
// check only reads, so every status but 0, 1 and 2 is a failure.
#include <string>
#include <vector>

#include "fuzz/support/board_bundle.h"
#include "fuzz/support/child_run.h"
#include "fuzz/support/fuzz_util.h"

int wrencheck_main(int argc, char** argv);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_program_server(wrencheck_main);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string root = fuzz::scratch_dir() + "/board";
  fuzz::lay_out_board(root, fuzz::kWrencheckBoard, fuzz::board_slots(fuzz::kWrencheckBoard), data + 1, size - 1);
  std::vector<std::string> args = {"wrencheck"};
  if (data[0] & 1) args.push_back("--json");
  args.push_back("C:\\BBS");
  fuzz::run_program(root, args, {}, {0, 1, 2});
  return 0;
}
