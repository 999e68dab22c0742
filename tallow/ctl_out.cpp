/*
 * Collects control text in a buffer and passes it to a stdio stream in large pieces, or at once
 * when the stream is a terminal.
 */
#include "tallow/ctl_out.h"

#include <unistd.h>

void CtlOut::reset(FILE* stream) {
  hand_over();
  stream_ = stream;
  const int fd = stream ? fileno(stream) : -1;
  limit_ = fd >= 0 && isatty(fd) ? 0 : kPiece;
}

CtlOut& CtlOut::field(const char* text, size_t width) {
  const size_t n = text ? std::char_traits<char>::length(text) : 6;
  put(text);
  for (size_t i = n; i < width; ++i) put(' ');
  return *this;
}

void CtlOut::put_long(const char* p, size_t n) {
  // What is held must go out first, or the long text would overtake it.
  hand_over();
  if (n < kPiece) {
    std::memcpy(buf_.get(), p, n);
    used_ = n;
  } else if (stream_) {
    std::fwrite(p, 1, n, stream_);
  }
}

void CtlOut::hand_over() {
  // A failed write leaves the stream's error mark, which the run checks
  // when it ends.
  if (used_ != 0 && stream_) std::fwrite(buf_.get(), 1, used_, stream_);
  used_ = 0;
}

int CtlOut::flush() {
  hand_over();
  return stream_ ? std::fflush(stream_) : 0;
}
