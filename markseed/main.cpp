// MARKSEED userfile areafile: writes LREAD.DAT in every message area's
// directory from the last-read pointers of the user file's previous form,
// giving every user a fresh, unique caller_id on the way.
//
// The run holds the user file, and every LREAD.DAT it will replace (its
// lock and its temporary file), before it renews the first caller_id: a
// file another program holds stops it before it changes anything. The new
// LREAD.DAT files take their names once every area is written and the
// renewed identifiers are on the disk.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/info_request.h"
#include "markseed/seed.h"
#include "platform/config.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"

namespace {

void print_usage() {
  std::fputs("\n\nMARKSEED.EXE creates the Wren 1.20 LREAD.DAT files in each message\n", stdout);
  std::fputs("area. To run you need to give it the path to your user file and message\n", stdout);
  std::fputs("area definition file.\n\nExample:\n\tMARKSEED C:\\Wren\\User.Dat C:\\System\\Sysmsg.Dat\n",
             stdout);
}

// What a run that stopped part-way had already changed.
struct Changes {
  std::string user_host;
  const CallerIds* ids;
  const std::vector<std::unique_ptr<LreadTarget>>* targets;
  void report() const {
    if (ids->renewed > 0)
      report_host(user_host, std::to_string(ids->renewed) + " caller_ids already renewed in place by this run");
    for (const auto& t : *targets)
      if (t->replaced) report_host(t->r.host, "already replaced by this run");
  }
};

int user_file_failed(const std::string& path, int error) {
  std::printf("\nCouldn't %s User.Dat file: %s\n", seed_status == kSeedUserWrite ? "write" : "read",
              path.c_str());
  report_host(dos_host_path(path), error_text(error));
  return 2;
}

// Renames every complete replacement into place, once the identifiers they
// name are on the disk. 1, or -1 with seed_status kSeedUserWrite when they
// could not be forced there (nothing renamed).
int commit_all(FILE* users, CallerIds* ids, const std::vector<std::unique_ptr<LreadTarget>>& targets,
               bool* failed) {
  if (sync_caller_ids(users, ids) != 1) return -1;
  for (const auto& t : targets)
    if (t->open && t->complete && !t->given_up) commit_target(t.get(), failed);
  return 1;
}

// Why an area gets no LREAD.DAT, said where its pass would have been.
void report_skip(const PlannedArea& p) {
  if (p.skip == kAreaDirTooLong) {
    std::printf("\nDirectory of area %d too long, skipped: %s\n", p.area.number, p.area.dir.c_str());
  } else {
    std::printf("\nDirectory of area %d refused, skipped: %s\n", p.area.number, p.area.dir.c_str());
    report_host(p.area.dir, p.why);
  }
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  if (const int answered = console_answer(info_request(argc, argv), "markseed", print_usage, 1); answered >= 0)
    return answered;
  if (config_for_run(argc, argv, "markseed") != 1) return 2;

  if (argc < 3) {
    print_usage();
    return 1;
  }
  const std::string user_path = argv[1];
  const std::string area_path = argv[2];

  // Read under a shared lock: no program rewrites it while it is read.
  errno = 0;
  DosFile areas(dos_fopen_locked(area_path, "rb", kDosLockShared));
  if (!areas) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      std::printf("\nSYSMSG.Dat file is in use: %s\n", area_path.c_str());
      report_host(dos_host_path(area_path), kInUse);
    } else {
      std::printf("\nCouldn't find SYSMSG.Dat file: %s\n", area_path.c_str());
      report_host(dos_host_path(area_path), error_text(error));
    }
    return 2;
  }
  // Held for the whole run: no other run may renew identifiers meanwhile.
  // The lock is on the file the name still names once it is taken.
  errno = 0;
  DosFile users(dos_fopen_locked(user_path, "r+b", kDosLockExclusive));
  if (!users) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      std::printf("\nUser.Dat file is in use: %s\n", user_path.c_str());
      report_host(dos_host_path(user_path), kInUse);
    } else {
      std::printf("\nCouldn't find User.Dat file: %s\n", user_path.c_str());
      report_host(dos_host_path(user_path), error_text(error));
    }
    return 2;
  }

  // Everything the run will change is known, and held, before it changes
  // anything.
  std::vector<MsgArea> area_list;
  const bool areas_whole = read_msg_areas(areas.get(), &area_list) == 1;
  const int area_status = seed_status, area_error = errno;
  areas.reset();
  CallerIds ids;
  ids.start = ids.counter = int32_t(uint32_t(clock_seconds()));
  AreasRead read;
  if (scan_users(users.get(), &ids, &read) != 1) return user_file_failed(user_path, errno);
  std::vector<PlannedArea> plan;
  std::vector<std::unique_ptr<LreadTarget>> targets;
  plan_areas(area_list, read, kHoldAll, &plan, &targets);
  unsigned long limit = 0;
  HoldMode mode = hold_mode(targets.size(), &limit);
  if (mode == kHoldPerArea) {
    std::fprintf(stderr,
                 "markseed: %zu LREAD.DAT files are more than the open-file limit (%lu) lets the run hold at "
                 "once: each is held only while its area is written\n",
                 targets.size(), limit);
    plan_areas(area_list, read, kHoldPerArea, &plan, &targets);
  } else {
    for (const auto& t : targets) {
      if (open_target(t.get()) == 1 || t->r.status != kReplaceInUse) continue;
      // Held elsewhere: nothing has changed, and the replacements opened
      // so far are given up as the run ends.
      report_unopened(*t);
      return 2;
    }
  }

  const Changes changes{dos_host_path(user_path), &ids, &targets};
  bool failed = false;
  for (const PlannedArea& p : plan) {
    if (p.skip != kAreaTaken) {
      report_skip(p);
      failed = true;
      continue;
    }
    std::printf("\nUpdating %s Area: %d\n", p.area.dir.c_str(), p.area.number);
    if (seed_area(users.get(), p, mode, &ids, &failed) != 1) {
      const int error = errno;
      const int status = seed_status;
      // What the passes before wrote still takes its name.
      if (mode == kHoldAll) commit_all(users.get(), &ids, targets, &failed);
      seed_status = status;
      user_file_failed(user_path, error);
      changes.report();
      return 2;
    }
  }
  // Renewed identifiers must reach the disk; a failed sync or close loses them.
  if ((mode == kHoldAll ? commit_all(users.get(), &ids, targets, &failed) : sync_caller_ids(users.get(), &ids)) !=
          1 ||
      dos_fclose(users.release()) != 0) {
    seed_status = kSeedUserWrite;
    user_file_failed(user_path, errno);
    changes.report();
    return 2;
  }
  if (!areas_whole) {
    std::printf("\nCouldn't %s SYSMSG.Dat file: %s\n", area_status == kSeedAreaRead ? "read" : "step through",
                area_path.c_str());
    report_host(dos_host_path(area_path), area_status == kSeedAreaRead
                                              ? error_text(area_error)
                                              : "a record length shorter than the record's fixed part and PATH");
    changes.report();
    return 2;
  }
  // Lost listing lines lose no work, but the run says so.
  if (console_lost()) {
    report_host("standard output", error_text(errno));
    failed = true;
  }
  return failed ? 2 : 0;
}
