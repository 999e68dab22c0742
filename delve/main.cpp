// DELVE: regenerates the plain-text file list FILES.BBS of the board's file
// areas from the file database, keeping the previous list as FILES.BAK.
//
//   DELVE              every area named in filesbbs.adx
//   DELVE 1 2 3        the areas given, in this order
//   DELVE /F           every area, with each entry's extra text
//   DELVE --help       the usage text; --version the version
//
// Exit statuses: man/delve.1, EXIT STATUS.
#include <cstdio>
#include <vector>

#include "delve/command_line.h"
#include "delve/delve.h"
#include "platform/config.h"
#include "platform/console.h"

namespace {

void say_processing(long area) {
  std::printf("processing area %u\n", unsigned(area));
}

// Every file the run only reads is opened ahead of the areas, under a
// shared lock held to the end: one that another program holds refuses the
// run before any list is touched. 1, or -1 after saying which.
int open_inputs(DelveRun& run) {
  std::vector<std::string> held;
  open_area_lookups(run, &held);
  open_file_database(run, &held);
  for (const std::string& name : held) in_use(run.areas, kNoArea, name);
  return held.empty() ? 1 : -1;
}

// The areas named on the command line, in their order; a number with no
// filesbbs.adx record has no list.
int list_named_areas(DelveRun& run, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    long area = area_number(argv[i]);
    say_processing(area);
    std::string shown, dir;
    if (area_directory(run, area, &shown, &dir) != 1) continue;
    say("filepath = " + quoted(shown) + "\n");
    FdbArea rec;
    const int found = find_area_record(run, area, &rec);
    if (found < 0) return -1;
    if (found == 1 && write_file_list(run, rec, dir) != 1) return -1;
  }
  return finish_file_lists(run);
}

// Every record of filesbbs.adx, in its order.
int list_all_areas(DelveRun& run) {
  FdbArea rec;
  for (uint64_t i = 0;; ++i) {
    const int got = area_record_at(run, i, &rec);
    if (got < 0) return -1;
    if (got == 0) break;
    say_processing(rec.area);
    std::string shown, dir;
    if (area_directory(run, rec.area, &shown, &dir) != 1) continue;
    if (write_file_list(run, rec, dir) != 1) return -1;
  }
  return finish_file_lists(run);
}

// The run's status. A lost console fails a run that did its work. A run
// that failed ends with the summary of its areas on the error stream.
int status(const AreaOutcomes& areas, int done) {
  const bool lost = console_lost();
  if (lost) explain("standard output", "not all of it could be written");
  if (!lost && done == 1 && !run_failed(areas)) return 0;
  const std::string summary = areas_summary(areas);
  if (!summary.empty()) std::fprintf(stderr, "delve: %s\n", summary.c_str());
  return kDelveAbnormalEnd;
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  DelveRun run;
  switch (info_request(argc, argv)) {
    case kHelpRequest:
      write_help();
      return status(run.areas, 1);
    case kVersionRequest:
      write_version();
      return status(run.areas, 1);
    case kRunRequest:
      break;
  }
  if (config_for_run(argc, argv, "delve") != 1) return kDelveAbnormalEnd;
  // Some 10 KiB of echo per area.
  console_buffer_output();
  if (wants_usage(argc, argv)) {
    write_usage();
    return status(run.areas, 1);
  }
  std::printf("DELVE v0.%d convert Wren 1.70 file areas to FILES.BBS\n\n", kDelveVersion);
  std::string shown;
  if (find_system_path(run, &shown, &run.system_dir) != 1) return status(run.areas, -1);
  say("sys files path = " + quoted(shown) + "\n");
  run.full_mode = scan_switches(argc, argv);
  int done = -1;
  if (open_inputs(run) == 1)
    done = (!run.full_mode && argc > 1) ? list_named_areas(run, argc, argv) : list_all_areas(run);
  end_area_lookups(run);
  return status(run.areas, done);
}
