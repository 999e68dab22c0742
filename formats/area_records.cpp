/*
 * Reads area records into structs and derives sizes and texts from their raw bytes. The
 * variable-length readers fetch the fixed part first, because its length fields decide how many
 * bytes each later read takes. Those reads must follow the order of the text enums, or every later
 * text would be taken from the wrong place.
 */
#include "formats/area_records.h"

#include <cstring>

#include "common/le.h"
#include "platform/dos_file.h"

// Shared by all readers, so look at it before the next read. A cut trailing part leaves it at
// kAreaOk; only cut_short tells.
int area_status = kAreaOk;

namespace {

// Reads the next trailing part of n bytes into *out; once the file has
// ended inside the record (*cut) the remaining parts are empty.
void read_part(FILE* f, size_t n, std::string* out, bool* cut) {
  // Clearing comes before the early return so that a reused record keeps no text from the previous
  // one.
  out->clear();
  if (*cut || n == 0) return;
  out->assign(n, '\0');
  size_t got = dos_fread(&(*out)[0], 1, n, f);
  out->resize(got);
  *cut = got != n;
}

// The fixed part: 1, or -1 with area_status set.
int read_fixed(FILE* f, uint8_t* fixed, size_t size) {
  size_t got = dos_fread(fixed, 1, size, f);
  if (got == size) {
    area_status = kAreaOk;
    return 1;
  }
  // A partial fixed part, say 50 of 126 bytes, counts as the end just like no bytes at all, unless
  // the stream has its error flag set.
  area_status = std::ferror(f) ? kAreaReadError : kAreaEnd;
  return -1;
}

}  // namespace

size_t trailing_text_length(const uint8_t* fixed, const TrailingText& text) {
  const size_t at = text.length->offset;
  // A two-byte field allows up to 65535 bytes of text, a one-byte field up to 255.
  return text.length->width == 2 ? le16(fixed + at) : le8(fixed + at);
}

size_t farea_text_length(const uint8_t* fixed, FareaText which) {
  return trailing_text_length(fixed, kFareaTexts[which]);
}

size_t marea_text_length(const uint8_t* fixed, MareaText which) {
  return trailing_text_length(fixed, kMareaTexts[which]);
}

size_t marea_parts_length(const uint8_t* fixed) {
  // With scan_count 3, a 12-byte path, a 5-byte title and no other text, the total is 142 + 12 +
  // 17 = 171.
  size_t n = kMareaFixedSize + kScanEntrySize * le8(fixed + kMareaScanCount);
  for (int t = 0; t < kMareaTextCount; ++t) n += marea_text_length(fixed, MareaText(t));
  return n;
}

int read_farea(FILE* f, FareaRecord* rec) {
  // After -1, rec may mix new fixed bytes with old texts, so it must not be used.
  if (read_fixed(f, rec->fixed, kFareaFixedSize) != 1) return -1;
  rec->cut_short = false;
  for (int t = 0; t < kFareaTextCount; ++t)
    read_part(f, farea_text_length(rec->fixed, FareaText(t)), &rec->texts[t], &rec->cut_short);
  return 1;
}

int read_marea(FILE* f, MareaRecord* rec) {
  if (read_fixed(f, rec->fixed, kMareaFixedSize) != 1) return -1;
  rec->cut_short = false;
  rec->scan.clear();
  for (int t = 0; t < kMareaTextCount; ++t) {
    if (t == kMtApplication) {
      // The scan list stands between the spare text and APPLICATION.
      std::string raw;
      read_part(f, kScanEntrySize * le8(rec->fixed + kMareaScanCount), &raw, &rec->cut_short);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(raw.data());
      // Only whole entries are kept: 10 bytes that arrived give two entries, and the last 2 bytes
      // are dropped.
      for (size_t i = 0; i + kScanEntrySize <= raw.size(); i += kScanEntrySize)
        rec->scan.push_back(ScanEntry{les16(p + i), les16(p + i + 2)});
    }
    read_part(f, marea_text_length(rec->fixed, MareaText(t)), &rec->texts[t], &rec->cut_short);
  }
  return 1;
}

int read_oarea(const std::string& dos_path, OareaRecord* rec) {
  DosFile f(dos_fopen(dos_path, "rb"));
  if (!f) {
    area_status = kAreaNoFile;
    return -1;
  }
  if (dos_fread(rec->bytes, 1, kOareaSize, f.get()) != kOareaSize) {
    area_status = std::ferror(f.get()) ? kAreaReadError : kAreaShortFile;
    return -1;
  }
  area_status = kAreaOk;
  return 1;
}

std::string oarea_file_name(int number) {
  char name[16];
  // The mask keeps the number to two hex digits: 10 gives SYSTEM0A.DAT, and 256 wraps to
  // SYSTEM00.DAT.
  std::snprintf(name, sizeof name, "SYSTEM%02X.DAT", unsigned(number) & 0xFFu);
  return name;
}

std::string farea_name(const FareaRecord& rec) {
  return field_text(rec.fixed + kFareaName, kFareaNameSize);
}

std::string marea_name(const MareaRecord& rec) {
  return field_text(rec.fixed + kMareaName, kMareaNameSize);
}

std::string marea_echo_tag(const MareaRecord& rec) {
  return field_text(rec.fixed + kMareaEchoTag, kMareaEchoTagSize);
}

std::string oarea_text(const OareaRecord& rec, size_t offset, size_t size) {
  // This test must come first, since the subtraction below would wrap for a larger offset. Offset
  // 480 with size 64 is trimmed to 32.
  if (offset >= kOareaSize) return std::string();
  if (size > kOareaSize - offset) size = kOareaSize - offset;
  return field_text(rec.bytes + offset, size);
}

std::string stored_text(const std::string& bytes) {
  return field_text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
