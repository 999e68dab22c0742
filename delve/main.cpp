// DELVE: regenerates the plain-text file list FILES.BBS of the board's file
// areas from the file database, keeping the previous list as FILES.BAK.
//
//   DELVE              every area named in filesbbs.adx
//   DELVE 1 2 3        the areas given, in this order
//   DELVE /F           every area, with each entry's extra text
//
// Exit statuses: man/delve.1, EXIT STATUS.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "delve/command_line.h"
#include "delve/delve.h"
#include "delve/file_db.h"
#include "platform/console.h"
#include "platform/dos_file.h"

namespace {

void say_processing(long area) {
  std::printf("processing area %u\n", unsigned(area));
}

int list_named_areas(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    long area = area_number(argv[i]);
    say_processing(area);
    std::string shown, dir;
    if (area_directory(area, &shown, &dir) != 1) continue;
    say("filepath = " + quoted(shown) + "\n");
    if (write_file_list(area, dir) != 1) return -1;
  }
  return finish_file_lists();
}

int list_all_areas() {
  std::string adx_name = system_dir + kFdbAreaFile;
  DosFile adx(dos_fopen(adx_name, "rb"));
  if (!adx) return abnormal_end("Unable to open " + quoted(adx_name) + "\n", errno);
  FdbArea rec;
  while (read_fdb_area(adx.get(), &rec) == 1) {
    say_processing(rec.area);
    std::string shown, dir;
    if (area_directory(rec.area, &shown, &dir) != 1) continue;
    if (write_file_list(rec.area, dir) != 1) return -1;
  }
  if (finish_file_lists() != 1) return -1;
  // A read error is not the end of the area list.
  if (std::ferror(adx.get())) return abnormal_end("Unable to read " + quoted(adx_name) + "\n", errno);
  return 1;
}

// The run's status: a lost console fails a run that did its work.
int status(int done) { return console_lost() || done != 1 ? kDelveAbnormalEnd : 0; }

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  // Some 10 KiB of echo per area: into a file or a pipe it goes 64 KiB at a
  // time; a terminal keeps its line buffering, so the sysop sees the run.
  static char stdout_buffer[64 * 1024];
  if (!isatty(fileno(stdout))) std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  if (wants_usage(argc, argv)) {
    write_usage();
    return status(1);
  }
  std::printf("DELVE v0.%d convert Wren 1.70 file areas to FILES.BBS\n\n", kDelveVersion);
  std::string shown;
  if (find_system_path(&shown, &system_dir) != 1) return kDelveAbnormalEnd;
  say("sys files path = " + quoted(shown) + "\n");
  scan_switches(argc, argv);
  int done = (!full_mode && argc > 1) ? list_named_areas(argc, argv) : list_all_areas();
  end_area_lookups();
  return status(done == 1 && !area_failed ? 1 : -1);
}
