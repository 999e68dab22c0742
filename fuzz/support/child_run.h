// Whole program runs under the fuzzer. Each input runs in a fresh process
// that starts from the untouched state of the program (and a program that
// ends through exit() ends only that process). Forking the fuzzer itself per
// input is slow (its heap grows with the corpus, and the leak check scans
// all of it), so a small server process is forked once, at start-up, and it
// forks one child per input:
//   - the child's working directory, and every drive letter (WREN_DRIVE_A to
//     WREN_DRIVE_Z), is the board directory, and the child is confined to it
//     by the kernel (Landlock): whatever path a program forms from its input,
//     no file of the host outside the board opens, so no input makes it read
//     or change one; standard input is /dev/null;
//   - standard output goes to /dev/null, standard error to a log that is shown
//     when the run fails (WREN_FUZZ_SHOW=1 in the environment lets both
//     through, to look at what a seed makes a program do);
//   - the child's edge counters are copied back into the fuzzer when it ends,
//     so the fuzzer sees the coverage of the program run;
//   - a sanitizer report or a leak in the child, a signal, a run of more than
//     kChildSeconds, or an exit status not in `statuses` makes the fuzzer
//     abort, which it records as a crash with its input.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace fuzz {

constexpr unsigned kChildSeconds = 4;  // below the fuzzer's -timeout=5

using ProgramMain = int (*)(int argc, char** argv);

// Forks the server that runs `program`; call from LLVMFuzzerInitialize.
void start_program_server(ProgramMain program);

// Runs the program with `args` (args[0] is its name) and the environment
// settings `env` ("NAME=value") in a child confined to `board_dir`, a host
// directory without symbolic links.
void run_program(const std::string& board_dir, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, std::initializer_list<int> statuses);

}  // namespace fuzz
