// DELVE's run (delve.h) and what became of its areas.
#include "delve/delve.h"

namespace {

// "1, 4-7": the numbers in order, runs of them as ranges.
std::string ranges(const std::set<unsigned>& numbers) {
  if (numbers.empty()) return "none";
  std::string text;
  for (auto it = numbers.begin(); it != numbers.end();) {
    const unsigned first = *it;
    unsigned last = first;
    for (++it; it != numbers.end() && *it == last + 1; ++it) last = *it;
    if (!text.empty()) text += ", ";
    text += std::to_string(first);
    if (last != first) text += (last == first + 1 ? ", " : "-") + std::to_string(last);
  }
  return text;
}

}  // namespace

DelveRun::DelveRun() {
  lists.report = [this](const BackedUpFile& f) { report_list(*this, f); };
}

// Numbers as "processing area %u" shows them.
void mark_done(AreaOutcomes& areas, long area) {
  if (area != kNoArea && !areas.failed.count(unsigned(area))) areas.done.insert(unsigned(area));
}

void mark_failed(AreaOutcomes& areas, long area) {
  areas.failure = true;
  if (area == kNoArea) return;
  areas.done.erase(unsigned(area));
  areas.failed.insert(unsigned(area));
}

bool run_failed(const AreaOutcomes& areas) { return areas.failure; }

std::string areas_summary(const AreaOutcomes& areas) {
  if (areas.done.empty() && areas.failed.empty()) return "";
  return "areas done: " + ranges(areas.done) + "; failed: " + ranges(areas.failed);
}
