/*
 * Prints findings on standard output under the name as given, while failures to check go to
 * standard error under the host path. A file that could not be read as an index gets both, so
 * redirected output still accounts for it. Nothing here returns a status; callers choose the exit
 * status themselves.
 */
#include "cbtcheck/report.h"

#include <cstdio>

#include "platform/dos_path.h"

void report_sound(const std::string& name, const TreeStats& stats, bool upper_fold) {
  std::printf("%s: sound\n", name.c_str());
  std::printf("  block size       %d\n", stats.blksize);
  std::printf("  entries          %ld\n", stats.entries);
  std::printf("  depth            %d\n", stats.depth);
  std::printf("  blocks           %ld\n", stats.blocks);
  std::printf("  leaves           %ld\n", stats.leaves);
  // With no leaves there is no fill to average, so a dash takes the place of the percentage.
  if (stats.leaves > 0)
    std::printf("  leaf fill        %.1f%%\n", stats.leaf_fill * 100.0);
  else
    std::printf("  leaf fill        -\n");
  std::printf("  released blocks  %ld\n", stats.released);
  std::printf("  key fold         %s\n", upper_fold ? "upper case" : "lower case");
}

void report_fault(const std::string& name, const std::string& fault) {
  std::printf("%s: %s\n", name.c_str(), fault.c_str());
}

void report_unreadable(const std::string& name, const std::string& why) {
  std::printf("%s: not checked: %s\n", name.c_str(), why.c_str());
  report_error(name, "not checked: " + why);
}

void report_data(const std::string& index, const std::string& data, long entries, const DataReport& report,
                 const char* record_word, const std::string& repair) {
  const size_t faults = report.fault_count;
  const char* at_least = report.count_exact ? "" : "at least ";
  if (faults == 0) {
    std::printf("%s: in step with %s (%ld entries, %ld %s)\n", index.c_str(), data.c_str(), entries,
                report.records, record_word);
  } else {
    std::printf("%s: out of step with %s (%s%zu fault%s)\n", index.c_str(), data.c_str(), at_least, faults,
                faults == 1 ? "" : "s");
    for (const std::string& fault : report.faults) std::printf("  %s\n", fault.c_str());
    // The count can exceed the faults kept as text: 12 counted with 5 listed ends in "and 7 more",
    // or "and at least 7 more" when the count is only a lower bound.
    if (faults > report.faults.size()) std::printf("  and %s%zu more\n", at_least, faults - report.faults.size());
  }
  // Printed whether or not the index is in step; these lines add nothing to the fault count.
  for (const std::string& name : report.further) std::printf("  %s\n", name.c_str());
  if (faults > 0 && !repair.empty()) std::printf("  repair: %s\n", repair.c_str());
}

void report_error(const std::string& path, const std::string& why) {
  std::fflush(stdout);  // keeps the order of the two streams on one terminal
  std::fprintf(stderr, "cbtcheck: %s: %s\n", dos_host_path(path).c_str(), why.c_str());
}
