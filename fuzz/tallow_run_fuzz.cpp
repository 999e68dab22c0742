// A whole TALLOW run on a fuzzed board: "tallow [switches] C:\BBS" with the
// board root as drive C: and the current directory, the run confined to it.
// Input: u8 switches (bit 0 -V, bit 1 -NOM, bit 2 -NOS), then a bundle of
// the board's files.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/support/board_bundle.h"
#include "fuzz/support/child_run.h"
#include "fuzz/support/fuzz_util.h"
#include "tallow/run.h"

namespace {

int run_tallow(int argc, char** argv) { return tallow_run(argc, argv, stdout, "../share/wrenutil/"); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start_program_server(run_tallow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string root = fuzz::scratch_dir() + "/board";
  fuzz::lay_out_board(root, fuzz::kTallowBoard, fuzz::board_slots(fuzz::kTallowBoard), data + 1, size - 1);
  std::vector<std::string> args = {"tallow"};
  if (data[0] & 1) args.push_back("-V");
  if (data[0] & 2) args.push_back("-NOM");
  if (data[0] & 4) args.push_back("-NOS");
  args.push_back("C:\\BBS");
  fuzz::run_program(root, args, {}, {0, 1, 4});  // 4: a board file could not be read
  return 0;
}
