// DELVE's program-wide state (delve.h): set once by the command line and
// the parameter file before any area is done, and what became of the areas.
#include <set>

#include "delve/delve.h"

bool full_mode = false;
std::string system_dir;

namespace {

std::set<unsigned> done, failed;
bool failure = false;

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

// Numbers as "processing area %u" shows them.
void mark_done(long area) {
  if (area != kNoArea && !failed.count(unsigned(area))) done.insert(unsigned(area));
}

void mark_failed(long area) {
  failure = true;
  if (area == kNoArea) return;
  done.erase(unsigned(area));
  failed.insert(unsigned(area));
}

bool run_failed() { return failure; }

std::string areas_summary() {
  if (done.empty() && failed.empty()) return "";
  return "areas done: " + ranges(done) + "; failed: " + ranges(failed);
}
