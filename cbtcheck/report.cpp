#include "cbtcheck/report.h"

#include <cstdio>

void report_sound(const std::string& name, const TreeStats& stats, bool upper_fold) {
  std::printf("%s: sound\n", name.c_str());
  std::printf("  block size       %d\n", stats.blksize);
  std::printf("  entries          %ld\n", stats.entries);
  std::printf("  depth            %d\n", stats.depth);
  std::printf("  blocks           %ld\n", stats.blocks);
  std::printf("  leaves           %ld\n", stats.leaves);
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
}
