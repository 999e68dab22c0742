/*
 * Gathers in one pass the caller_ids from the run's start upward and the areas with a nonzero
 * last-read pointer, then hands out identifiers that skip those kept; the scan comes first because
 * the search needs its sorted list.
 */
#include <algorithm>

#include "common/le.h"
#include "formats/user_record.h"
#include "markseed/seed.h"
#include "platform/dos_file.h"

int scan_users(FILE* users, CallerIds* ids, AreasRead* read) {
  ids->kept.clear();
  read->reset();
  if (dos_fseek(users, 0, SEEK_SET) != 0) {
    seed_status = kSeedUserRead;
    return -1;
  }
  uint8_t rec[kUsrSize];
  while (read_usr(users, rec) == 1) {
    if (les32(rec + kUsrCallerId) >= ids->start) ids->kept.push_back(le32(rec + kUsrCallerId));
    for (size_t n = 0; n < read->size(); ++n)
      if (usr_lastread(rec, n) != 0) read->set(n);
  }
  // The loop stops alike at the end of the file and on a failed read; usr_status tells them apart.
  if (usr_status == kUsrReadError) {
    seed_status = kSeedUserRead;
    return -1;
  }
  std::sort(ids->kept.begin(), ids->kept.end());
  seed_status = kSeedOk;
  return 1;
}

uint32_t next_caller_id(CallerIds* ids) {
  // Unsigned steps wrap instead of overflowing; each kept value is skipped
  // at most once, so the search ends.
  do {
    // With the counter at 100 and 101 and 102 kept, this returns 103, and the next call tries 104
    // first.
    ids->counter = int32_t(uint32_t(ids->counter) + 1u);
  } while (std::binary_search(ids->kept.begin(), ids->kept.end(), uint32_t(ids->counter)));
  return uint32_t(ids->counter);
}
