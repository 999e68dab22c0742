// Whole program runs under the fuzzer. The programs end through exit() and
// keep their state in program-wide variables, so each input runs in a
// forked child that starts from the untouched state of the parent:
//   - the child's working directory, and every drive letter (WREN_DRIVE_A to
//     WREN_DRIVE_Z), is the board directory, and every host path the platform
//     layer forms is kept inside it (a path that leads outside is turned into
//     a name inside the directory that does not exist), so no input makes a
//     program touch a file of the host;
//   - standard output goes to /dev/null, standard error to a log that is shown
//     when the run fails (WREN_FUZZ_SHOW=1 in the environment lets both
//     through, to look at what a seed makes a program do);
//   - the child's edge counters are copied back into the parent when it ends,
//     so the fuzzer sees the coverage of the program run;
//   - a sanitizer report or a leak in the child, a signal, a run of more than
//     kChildSeconds, or an exit status not in `statuses` makes the parent
//     abort, which the fuzzer records as a crash with its input.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace fuzz {

constexpr unsigned kChildSeconds = 4;  // below the fuzzer's -timeout=5

// Runs `program` (argc/argv as for main; its result is the exit status) in a
// child confined to `board_dir`, a host directory without symbolic links.
void run_program_in_child(const std::string& board_dir, const std::function<int()>& program,
                          std::initializer_list<int> statuses);

}  // namespace fuzz
