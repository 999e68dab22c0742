// MARKSEED userfile areafile: writes LREAD.DAT in every message area's
// directory from the last-read pointers of the user file's previous form,
// giving every user a fresh, unique caller_id on the way.
#include <cerrno>
#include <cstdio>

#include "markseed/seed.h"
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

int user_file_failed(const std::string& path, int error) {
  std::printf("\nCouldn't %s User.Dat file: %s\n", seed_status == kSeedUserWrite ? "write" : "read",
              path.c_str());
  report_host(dos_host_path(path), error_text(error));
  return 2;
}

// The area's LREAD.DAT on the drive its directory text names, or false
// after saying why the area is skipped.
bool lread_of(const MsgArea& area, LreadFile* file) {
  if (area.dir.size() > kMaxDirText) {
    std::printf("\nDirectory of area %d too long, skipped: %s\n", area.number, area.dir.c_str());
    return false;
  }
  std::string dir, why;
  if (!dos_board_path(area.dir, &dir, &why)) {
    std::printf("\nDirectory of area %d refused, skipped: %s\n", area.number, area.dir.c_str());
    report_host(area.dir, why);
    return false;
  }
  file->path = dir + "LREAD.DAT";
  file->name = area.dir + "LREAD.DAT";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  if (argc < 3) {
    print_usage();
    return 1;
  }
  const std::string user_path = argv[1];
  const std::string area_path = argv[2];

  DosFile areas(dos_fopen(area_path, "rb"));
  if (!areas) {
    const int error = errno;
    std::printf("\nCouldn't find SYSMSG.Dat file: %s\n", area_path.c_str());
    report_host(dos_host_path(area_path), error_text(error));
    return 2;
  }
  // Held for the whole run: no other run may renew identifiers meanwhile.
  // The lock is on the file the name still names once it is taken.
  DosFile users(dos_fopen_locked(user_path, "r+b", kDosLockExclusive));
  if (!users) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      std::printf("\nUser.Dat file is in use: %s\n", user_path.c_str());
    } else {
      std::printf("\nCouldn't find User.Dat file: %s\n", user_path.c_str());
      report_host(dos_host_path(user_path), error_text(error));
    }
    return 2;
  }

  CallerIds ids;
  ids.start = ids.counter = int32_t(uint32_t(clock_seconds()));
  if (collect_kept_ids(users.get(), &ids) != 1) return user_file_failed(user_path, errno);

  bool failed = false;
  MsgArea area;
  while (next_msg_area(areas.get(), &area) == 1) {
    if (area.path_len == 0) continue;
    LreadFile lread;
    if (!lread_of(area, &lread)) {
      failed = true;
      continue;
    }
    std::printf("\nUpdating %s Area: %d\n", area.dir.c_str(), area.number);
    if (seed_area(users.get(), area, lread, &ids, &failed) != 1) return user_file_failed(user_path, errno);
  }
  if (seed_status == kSeedAreaRead || seed_status == kSeedAreaLength) {
    const int error = seed_status == kSeedAreaRead ? errno : 0;
    std::printf("\nCouldn't %s SYSMSG.Dat file: %s\n",
                seed_status == kSeedAreaRead ? "read" : "step through", area_path.c_str());
    if (error != 0) report_host(dos_host_path(area_path), error_text(error));
    return 2;
  }
  // Renewed identifiers must reach the disk; a failed sync or close loses them.
  if (sync_caller_ids(users.get(), &ids) != 1 || dos_fclose(users.release()) != 0) {
    seed_status = kSeedUserWrite;
    return user_file_failed(user_path, errno);
  }
  // Lost listing lines lose no work, but the run says so.
  if (console_lost()) {
    report_host("standard output", error_text(errno));
    failed = true;
  }
  return failed ? 2 : 0;
}
