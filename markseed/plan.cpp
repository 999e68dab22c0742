// Which LREAD.DAT each area gets, and how many the run can hold at once.
#include <sys/resource.h>

#include <map>

#include "markseed/seed.h"
#include "platform/dos_path.h"

namespace {

// Descriptors a held replacement takes (its temporary file and the old
// file, which holds its lock), and those the run needs besides.
constexpr rlim_t kFdsPerTarget = 2;
constexpr rlim_t kFdsBesides = 16;

}  // namespace

AreaSkip lread_of(const MsgArea& area, LreadFile* file, std::string* why) {
  if (area.dir.size() > kMaxDirText) return kAreaDirTooLong;
  std::string dir;
  if (!dos_board_path(area.dir, &dir, why)) return kAreaDirRefused;
  file->path = dir + "LREAD.DAT";
  file->name = area.dir + "LREAD.DAT";
  return kAreaTaken;
}

void plan_areas(const std::vector<MsgArea>& areas, const AreasRead& read, HoldMode mode,
                std::vector<PlannedArea>* plan, std::vector<std::unique_ptr<LreadTarget>>* targets) {
  plan->clear();
  targets->clear();
  std::map<std::string, LreadTarget*> by_host;  // kHoldAll: one replacement per file
  for (const MsgArea& area : areas) {
    if (area.path_len == 0) continue;
    PlannedArea p;
    p.area = area;
    LreadFile file;
    p.skip = lread_of(area, &file, &p.why);
    if (p.skip == kAreaTaken && read.test(area.number)) {
      LreadTarget*& shared = by_host[dos_host_path(file.path)];
      if (mode == kHoldPerArea || !shared) {
        targets->push_back(std::make_unique<LreadTarget>());
        targets->back()->file = file;
        shared = targets->back().get();
      }
      p.target = shared;
    }
    plan->push_back(p);
  }
}

HoldMode hold_mode(size_t count, unsigned long* limit) {
  const rlim_t need = kFdsPerTarget * rlim_t(count) + kFdsBesides;
  struct rlimit lim {};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return kHoldPerArea;
  *limit = lim.rlim_cur;
  if (lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur >= need) return kHoldAll;
  // The soft limit may rise as far as the hard one.
  lim.rlim_cur = lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= need ? need : lim.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &lim) == 0) *limit = lim.rlim_cur;
  return *limit >= need ? kHoldAll : kHoldPerArea;
}
