#include "tallow/echo_control.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_file.h"
#include "tallow/board_file.h"

void put_scan_list(const TallowContext& ctx, const std::vector<ScanEntry>& scan) {
  for (size_t i = 0; i < scan.size(); ++i)
    ctx.out.put(i % 4 == 0 ? "\n\tSCAN\t" : "\t").decimal(scan[i].net, 4).put('/').decimal(scan[i].node, -4);
  ctx.out.put('\n');
}

int open_echo_control(const TallowContext& ctx, const std::string& netinfo_path, const std::string& system_path,
                      EchoControl* echo) {
  echo->areas_bbs = false;
  echo->name = "ECHO.CTL";
  FileFailure echo_ctl, areas_bbs;
  echo->file = open_board_read(netinfo_path + "Echo.Ctl", &echo_ctl);
  echo->host = echo_ctl.path;
  if (echo->file) return 1;
  if (!echo_ctl.missing()) report_failure(ctx, echo_ctl);
  echo->areas_bbs = true;
  echo->name = "AREAS.BBS";
  echo->file = open_board_read(system_path + "Areas.BBS", &areas_bbs);
  echo->host = areas_bbs.path;
  if (echo->file) return 1;
  if (echo_ctl.missing()) report_failure(ctx, echo_ctl);
  report_failure(ctx, areas_bbs);
  return -1;
}

void close_echo_control(EchoControl* echo) {
  if (echo->file) dos_fclose(echo->file);
  echo->file = nullptr;
}

namespace {

// Reads text lines from the start of a stream as DOS text mode does: the
// line end (LF, or CR LF) is not part of the line, a ^Z ends the file, and a
// NUL ends the line's text. A line longer than kEchoLineMax keeps its start.
// A failed read ends the lines too; failed() tells it from the end of file.
class LineReader {
 public:
  explicit LineReader(FILE* f) : f_(f) {}
  bool failed() const { return failed_; }
  bool next(std::string* line) {
    line->clear();
    bool any = false;
    for (;;) {
      if (pos_ == len_) {
        if (eof_) break;
        len_ = dos_fread(buf_, 1, sizeof buf_, f_);
        pos_ = 0;
        if (std::ferror(f_)) {
          failed_ = eof_ = true;
          return false;
        }
        if (const void* z = std::memchr(buf_, kCtrlZ, len_)) {
          len_ = size_t(static_cast<const char*>(z) - buf_);
          eof_ = true;
        }
        if (len_ == 0) break;
      }
      any = true;
      const char* start = buf_ + pos_;
      const void* lf = std::memchr(start, '\n', len_ - pos_);
      size_t n = lf ? size_t(static_cast<const char*>(lf) - start) : len_ - pos_;
      if (line->size() < kEchoLineMax) line->append(start, std::min(n, kEchoLineMax - line->size()));
      pos_ += n;
      if (lf) {
        ++pos_;
        break;
      }
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    size_t nul = line->find('\0');
    if (nul != std::string::npos) line->resize(nul);
    return any;
  }

 private:
  static constexpr char kCtrlZ = 0x1A;
  FILE* f_;
  char buf_[4096];
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

size_t skip_digits(const std::string& s, size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}
size_t skip_space(const std::string& s, size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  return i;
}
size_t skip_word(const std::string& s, size_t i) {
  while (i < s.size() && !is_space(s[i])) ++i;
  return i;
}

// The leading decimal number of an Echo.Ctl line equals `number`.
bool serves_number(const std::string& line, int number) {
  if (line.empty() || !is_digit(line[0])) return false;
  long value = 0;
  for (size_t i = 0; i < line.size() && is_digit(line[i]); ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > 0xFFFF) return false;  // no area has such a number
  }
  return value == number;
}

}  // namespace

int put_echo_scan(const TallowContext& ctx, EchoControl* echo, int number, const std::string& echo_tag) {
  if (!echo->file) return 1;
  if (dos_fseek(echo->file, 0, SEEK_SET) != 0) return -1;
  LineReader reader(echo->file);
  std::string line;
  while (reader.next(&line)) {
    if (!echo->areas_bbs && !serves_number(line, number)) continue;
    size_t i = skip_space(line, skip_digits(line, 0));
    i = skip_space(line, skip_word(line, i));
    if (line.compare(i, echo_tag.size(), echo_tag) != 0) continue;
    i = skip_space(line, skip_word(line, i));
    if (i < line.size() && line[i] == '#') {
      ctx.out.put("\tPASSTHROUGH\n");
      i = skip_space(line, i + 1);  // the mark is no node of the scan list
    }
    std::string text = line.substr(i);
    size_t amp = text.rfind('&');
    if (amp != std::string::npos) text.resize(amp);
    ctx.out.put("\tSCAN\t").put(text.c_str()).put('\n');
    if (amp == std::string::npos) return 1;
  }
  return reader.failed() ? -1 : 1;
}
