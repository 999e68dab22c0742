#include "tallow/area_text.h"

#include <cstdio>
#include <cstdlib>

#include "formats/area_records.h"
#include "tallow/tallow.h"

void put_stored_text(const char* keyword, const std::string& bytes) {
  std::string text = stored_text(bytes);
  if (!keyword[0] || text.empty()) {
    if (full_listing) put_format("%%\t%s\n", keyword);
    return;
  }
  put_format("\t%s\t%s\n", keyword, text.c_str());
}

void put_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
}

void area_file_unreadable(const char* name) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nCan't read %s file!!\n", name);
  std::exit(1);
}

bool read_old_area(const std::string& system_path, int n, OareaRecord* rec) {
  const std::string name = oarea_file_name(n);
  if (read_oarea(system_path + name, rec) == 1) return true;
  if (area_status == kAreaReadError) area_file_unreadable(name.c_str());
  return false;
}
