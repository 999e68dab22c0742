// SysFile.Dat, SysMsg.Dat and the old SYSTEMxx.DAT, through the readers and
// field tables of formats/area_records.h.
#include <cerrno>

#include "common/le.h"
#include "formats/area_records.h"
#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

// Trailing texts as stored, NULs included.
void put_texts(Json* obj, const std::string* texts, const TrailingText* parts, size_t count) {
  for (size_t i = 0; i < count; ++i) (*obj)[parts[i].name] = cp437_utf8(texts[i]);
}

// Where a run of records ended: at the end of the file, or at a piece too
// short for a fixed part, or at a read error.
int end_of_records(const std::string& path, uint64_t at, uint64_t size, size_t fixed) {
  if (area_status == kAreaReadError) return emit_read_error(path, at, errno);
  if (at < size)
    return emit_error(path, at, std::to_string(size - at) + " bytes, fewer than a fixed part of " +
                                    std::to_string(fixed));
  return kDumpWhole;
}

template <typename Rec, typename Put>
int dump_run(const std::string& path, DumpKind kind, const char* type, size_t fixed, int (*read)(FILE*, Rec*),
             const Put& put) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kind);
  if (!f) return kDumpUnreadable;
  int result = kDumpWhole;
  for (long n = 0;; ++n) {
    const uint64_t at = uint64_t(std::ftell(f));
    Rec rec;
    errno = 0;
    if (read(f, &rec) != 1) {
      result = end_of_records(path, at, size, fixed);
      break;
    }
    Json obj = record_head(path, type, at);
    obj["record"] = n;
    put(&obj, rec);
    emit(obj);
    if (rec.cut_short) {
      // Texts cut short by a failed read are no fault of the file.
      result = std::ferror(f) ? emit_read_error(path, at, errno)
                              : emit_error(path, size, "the file ends inside the record's trailing texts");
      break;
    }
  }
  dos_fclose(f);
  return result;
}

}  // namespace

int dump_sysfile(const std::string& path) {
  return dump_run<FareaRecord>(path, kKindSysFile, "_farea", kFareaFixedSize, read_farea, [](Json* obj, const FareaRecord& rec) {
    put_fields(obj, rec.fixed, 0, kFareaFixedSize, kFareaFields);
    put_texts(obj, rec.texts, kFareaTexts, kFareaTextCount);
  });
}

int dump_sysmsg(const std::string& path) {
  return dump_run<MareaRecord>(path, kKindSysMsg, "_marea", kMareaFixedSize, read_marea, [](Json* obj, const MareaRecord& rec) {
    put_fields(obj, rec.fixed, 0, kMareaFixedSize, kMareaFields);
    put_texts(obj, rec.texts, kMareaTexts, kMtSpare + 1);
    Json scan = Json::array();
    for (const ScanEntry& e : rec.scan) scan.push_back({{"net", e.net}, {"node", e.node}});
    (*obj)["scan"] = std::move(scan);
    (*obj)[kMareaTexts[kMtApplication].name] = cp437_utf8(rec.texts[kMtApplication]);
  });
}

int dump_system(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindSystem);
  if (!f) return kDumpUnreadable;
  uint8_t rec[kOareaSize];
  errno = 0;
  const size_t got = dos_fread(rec, 1, kOareaSize, f);
  const int err = errno;
  dos_fclose(f);
  if (got == kOareaSize) {
    Json obj = record_head(path, "_oarea", 0);
    put_fields(&obj, rec, 0, kOareaSize, kOareaFields);
    emit(obj);
    if (size > kOareaSize) return emit_error(path, kOareaSize, "more than the 512 bytes of a record");
    return kDumpWhole;
  }
  if (got < size && err) return emit_read_error(path, 0, err);
  return emit_error(path, 0, "fewer than the 512 bytes of a record");
}
