#include <cstdio>

#include "formats/area_records.h"
#include "common/le.h"
#include "markseed/seed.h"
#include "platform/dos_file.h"

int seed_status = kSeedOk;

// Only area numbers 0 to 255 have a lastread entry in the user record.
constexpr unsigned kAreaNumberLimit = 256;

int next_msg_area(FILE* areas, MsgArea* area) {
  uint8_t fixed[kMareaFixedSize];
  if (dos_fread(fixed, 1, kMareaFixedSize, areas) != kMareaFixedSize) {
    seed_status = std::ferror(areas) || !std::feof(areas) ? kSeedAreaRead : kSeedAreaEnd;
    return -1;
  }
  area->number = le16(fixed + kMareaNumber);
  if (area->number >= kAreaNumberLimit) {
    seed_status = kSeedAreaEnd;
    return -1;
  }
  area->path_len = le8(fixed + kMareaPathLen);
  size_t record_length = le16(fixed + kMareaRecordLength);
  // A shorter record_length would step backwards and read records forever.
  if (record_length < kMareaFixedSize + area->path_len) {
    seed_status = kSeedAreaLength;
    return -1;
  }
  area->dir.clear();
  if (area->path_len > 0) {
    uint8_t path[256];
    size_t got = dos_fread(path, 1, area->path_len, areas);
    if (got != area->path_len) {
      // A record cut short inside its PATH names no whole directory.
      seed_status = std::ferror(areas) || !std::feof(areas) ? kSeedAreaRead : kSeedAreaEnd;
      return -1;
    }
    area->dir = field_text(path, got);
  }
  long rest = long(record_length - kMareaFixedSize - area->path_len);
  if (rest > 0 && dos_fseek(areas, rest, SEEK_CUR) != 0) {
    seed_status = kSeedAreaRead;
    return -1;
  }
  seed_status = kSeedOk;
  return 1;
}

int read_msg_areas(FILE* areas, std::vector<MsgArea>* out) {
  out->clear();
  MsgArea area;
  while (next_msg_area(areas, &area) == 1) out->push_back(area);
  return seed_status == kSeedAreaEnd ? 1 : -1;
}
