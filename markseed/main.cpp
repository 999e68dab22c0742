// MARKSEED userfile areafile: writes LREAD.DAT in every message area's
// directory from the last-read pointers of the user file's previous form,
// giving every user a fresh, unique caller_id on the way.
#include <cerrno>
#include <cstdio>

#include "markseed/seed.h"
#include "platform/dos_file.h"
#include "platform/host.h"

namespace {

void print_usage() {
  std::fputs("\n\nMARKSEED.EXE creates the Wren 1.20 LREAD.DAT files in each message\n", stdout);
  std::fputs("area. To run you need to give it the path to your user file and message\n", stdout);
  std::fputs("area definition file.\n\nExample:\n\tMARKSEED C:\\Wren\\User.Dat C:\\System\\Sysmsg.Dat\n",
             stdout);
}

int user_file_failed(const std::string& path) {
  std::printf("\nCouldn't %s User.Dat file: %s\n", seed_status == kSeedUserWrite ? "write" : "read",
              path.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    print_usage();
    return 1;
  }
  const std::string user_path = argv[1];
  const std::string area_path = argv[2];

  DosFile areas(dos_fopen(area_path, "rb"));
  if (!areas) {
    std::printf("\nCouldn't find SYSMSG.Dat file: %s\n", area_path.c_str());
    return 2;
  }
  DosFile users(dos_fopen(user_path, "r+b"));
  if (!users) {
    std::printf("\nCouldn't find User.Dat file: %s\n", user_path.c_str());
    return 2;
  }
  // Held for the whole run: no other run may renew identifiers meanwhile.
  if (dos_lock(fileno(users.get()), kDosLockExclusive) != 0) {
    if (errno == EWOULDBLOCK)
      std::printf("\nUser.Dat file is in use: %s\n", user_path.c_str());
    else
      std::printf("\nCouldn't find User.Dat file: %s\n", user_path.c_str());
    return 2;
  }

  CallerIds ids;
  ids.start = ids.counter = int32_t(uint32_t(clock_seconds()));
  if (collect_kept_ids(users.get(), &ids) != 1) return user_file_failed(user_path);

  bool failed = false;
  MsgArea area;
  while (next_msg_area(areas.get(), &area) == 1) {
    if (area.path_len == 0) continue;
    if (area.dir.size() > kMaxDirText) {
      std::printf("\nDirectory of area %d too long, skipped: %s\n", area.number, area.dir.c_str());
      failed = true;
      continue;
    }
    std::printf("\nUpdating %s Area: %d\n", area.dir.c_str(), area.number);
    if (seed_area(users.get(), area, area.dir + "LREAD.DAT", &ids, &failed) != 1)
      return user_file_failed(user_path);
  }
  if (seed_status == kSeedAreaRead || seed_status == kSeedAreaLength) {
    std::printf("\nCouldn't %s SYSMSG.Dat file: %s\n",
                seed_status == kSeedAreaRead ? "read" : "step through", area_path.c_str());
    return 2;
  }
  // Renewed identifiers must reach the disk; a failed sync or close loses them.
  if (dos_fsync(users.get()) != 0 || dos_fclose(users.release()) != 0) {
    seed_status = kSeedUserWrite;
    return user_file_failed(user_path);
  }
  return failed ? 2 : 0;
}
