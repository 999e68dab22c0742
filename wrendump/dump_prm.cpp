// The parameter file, both versions, through the loaders and the field table
// of formats/prm.h: a version-17 file is shown as its loader converts it, in
// the current layout, with "version" 17.
#include <cerrno>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

int dump_prm(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindPrm);
  if (!f) return kDumpUnreadable;
  uint8_t version = 0;
  errno = 0;
  const bool have_version = dos_fread(&version, 1, 1, f) == 1;
  if (!have_version && std::ferror(f)) {
    dos_fclose(f);
    return emit_read_error(path, 0, errno);
  }
  if (have_version && dos_fseek(f, 0, SEEK_SET) != 0) {
    const int error = errno;
    dos_fclose(f);
    return emit_read_error(path, 0, error);
  }
  if (!have_version || (version != kPrmVersion18 && version != kPrmVersion17)) {
    dos_fclose(f);
    return emit_error(path, 0, have_version ? "version byte " + std::to_string(version) + ", neither 17 nor 18"
                                            : "no version byte");
  }
  DosDirEntry entry;
  entry.name = path;
  entry.size = size;
  Prm prm;
  // The loaders close the file; on failure they say why on standard error.
  std::fflush(stdout);
  errno = 0;
  const int loaded = version == kPrmVersion18 ? read_prm_v18(f, entry, &prm) : read_prm_v17(f, entry, &prm);
  if (loaded != 1) {
    const int error = errno;  // 0 when the file is at fault, not the system
    emit_error(path, 0, "the parameter file cannot be loaded");
    say(path, "the parameter file cannot be loaded" + (error ? ": " + dos_strerror(error) : std::string()));
    return kDumpBroken;
  }
  Json obj = record_head(path, "prm", 0);
  obj["layout"] = version == kPrmVersion18 ? "version 18" : "version 17, in the current layout";
  put_fields(&obj, prm.rec, 0, kPrmV18Size, kPrmFields, &prm);
  obj["string_area_size"] = prm.area.size();
  emit(obj);
  return kDumpWhole;
}
