// The area record readers of both layouts: SysFile.Dat and SysMsg.Dat walked
// record by record over the same bytes, and SYSTEMxx.DAT from a file.
#include "formats/area_records.h"
#include "fuzz/support/fuzz_util.h"

namespace {

// Sums the text lengths the reader hands back; any result but 1 ends the walk.
void walk_file_areas(const uint8_t* data, size_t size) {
  FILE* f = fuzz::memory_stream(data, size);
  if (!f) return;
  FareaRecord rec;
  size_t bytes = 0;
  while (read_farea(f, &rec) == 1) {
    bytes += kFareaFixedSize + farea_name(rec).size();
    for (const std::string& t : rec.texts) bytes += stored_text(t).size();
    // For 10 input bytes the limit is 64 * 11 = 704, so a reader that keeps returning records
    // without advancing traps instead of looping forever.
    if (bytes > 64 * (size + 1)) __builtin_trap();  // records consume their bytes
  }
  std::fclose(f);
}

void walk_message_areas(const uint8_t* data, size_t size) {
  FILE* f = fuzz::memory_stream(data, size);
  if (!f) return;
  MareaRecord rec;
  size_t records = 0;
  while (read_marea(f, &rec) == 1) {
    (void)marea_parts_length(rec.fixed);
    (void)marea_name(rec);
    (void)marea_echo_tag(rec);
    for (const std::string& t : rec.texts) (void)stored_text(t);
    // Each record needs its own fixed part. Input of two fixed parts and a few bytes over allows 2
    // + 1 = 3 records, and a fourth traps.
    if (++records > size / kMareaFixedSize + 1) __builtin_trap();
  }
  std::fclose(f);
}

// read_oarea takes a path, so the input goes through a real file; if that cannot be written, the
// step is skipped, not reported.
void read_old_area(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_dir() + "/SYSTEM00.DAT";
  if (!fuzz::write_host_file(path, data, size)) return;
  OareaRecord rec;
  if (read_oarea(path, &rec) != 1) return;
  // Offset and width pairs for oarea_text.
  static const size_t texts[][2] = {
      {kOareaBarricade, kOareaBarricadeSize}, {kOareaFileTitle, kOareaFileTitleSize},
      {kOareaDownloadPath, kOareaDownloadPathSize}, {kOareaUploadPath, kOareaUploadPathSize},
      {kOareaMsgTitle, kOareaMsgTitleSize}, {kOareaMsgPath, kOareaMsgPathSize},
      {kOareaEchoTag, kOareaEchoTagSize}};
  for (const auto& t : texts) (void)oarea_text(rec, t[0], t[1]);
}

}  // namespace

// Each reader starts from the first input byte, so one rejecting the data early does not keep the
// others from running.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walk_file_areas(data, size);
  walk_message_areas(data, size);
  read_old_area(data, size);
  return 0;
}
