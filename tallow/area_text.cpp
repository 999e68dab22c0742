/*
 * Writes formatted lines to the run's output and turns a failed area-file read into a message and
 * a return code.
 */
#include "tallow/area_text.h"

#include <cstdio>

#include "formats/area_records.h"

void put_stored_text(const TallowContext& ctx, const char* keyword, const std::string& bytes) {
  std::string text = stored_text(bytes);
  if (!keyword[0] || text.empty()) {
    if (ctx.opt.full_listing) put_format(ctx, "%%\t%s\n", keyword);
    return;
  }
  put_format(ctx, "\t%s\t%s\n", keyword, text.c_str());
}

void put_format(const TallowContext& ctx, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(ctx.out, format, args);
  va_end(args);
}

int area_file_unreadable(const TallowContext& ctx, const char* name) {
  // Flushed first so that the message follows the control text when both streams go to the same
  // place.
  std::fflush(ctx.out);
  std::fprintf(stderr, "\nCan't read %s file!!\n", name);
  return -1;
}

int read_old_area(const TallowContext& ctx, const std::string& system_path, int n, OareaRecord* rec) {
  const std::string name = oarea_file_name(n);
  if (read_oarea(system_path + name, rec) == 1) return 1;
  // area_status tells a read error, which ends the run, from a file that is missing or short,
  // which gives 0 and lets the caller carry on.
  if (area_status == kAreaReadError) return area_file_unreadable(ctx, name.c_str());
  return 0;
}
