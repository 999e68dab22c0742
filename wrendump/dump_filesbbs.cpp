// An area's FILES.BBS, the plain-text file list: one object a line with
// its text (line end left off) and whether it ended in CR LF. Read a piece
// at a time; a line longer than kFilesBbsLineCap is reported, not held.
#include <cerrno>

#include "platform/dos_file.h"
#include "wrendump/dump.h"

namespace {

constexpr size_t kFilesBbsLineCap = 64 * 1024;

void emit_line(const std::string& path, uint64_t at, long n, std::string* line, bool ended) {
  const bool crlf = ended && !line->empty() && line->back() == '\r';
  if (crlf) line->pop_back();
  Json obj = record_head(path, "files_bbs_line", at);
  obj["record"] = n;
  obj["text"] = cp437_utf8(*line);
  obj["crlf"] = crlf;
  emit(obj);
  line->clear();
}

}  // namespace

int dump_filesbbs(const std::string& path) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kKindFilesBbs);
  if (!f) return kDumpUnreadable;
  int result = kDumpWhole;
  std::string line;
  uint64_t line_at = 0, at = 0;
  long n = 0;
  char buf[16 * 1024];
  for (;;) {
    errno = 0;
    const size_t got = dos_fread(buf, 1, sizeof buf, f);
    if (got == 0) {
      if (std::ferror(f))
        result = emit_read_error(path, at, errno);
      else if (!line.empty())
        emit_line(path, line_at, n, &line, false);  // the last line, with no line end
      break;
    }
    size_t i = 0;
    for (; i < got; ++i) {
      if (buf[i] == '\n') {
        emit_line(path, line_at, n++, &line, true);
        line_at = at + i + 1;
        continue;
      }
      // Up to the cap of text, and a CR that may end it.
      if (line.size() > kFilesBbsLineCap || (line.size() == kFilesBbsLineCap && buf[i] != '\r')) break;
      line.push_back(buf[i]);
    }
    if (i < got) {
      result = emit_error(path, line_at, "a line longer than " + std::to_string(kFilesBbsLineCap) + " bytes");
      break;
    }
    at += got;
  }
  dos_fclose(f);
  return result;
}
