// The control text on its way to the run's stream. Lines are put together
// in a buffer and handed to the stream in pieces of 64 KiB: printf parsing
// its format for every line, and a stream call per field, cost the run
// more than writing its bytes. A terminal gets every piece as it is put, so
// that its lines and the messages on standard error keep their order.
//
// Texts are put as printf's "%s" puts them: up to their first NUL, and an
// absent text (nullptr) as "(null)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/number_text.h"

// The put functions are small and called for every field: inlined, a
// literal's length is known where it is put.
#define CTL_OUT_INLINE __attribute__((always_inline)) inline

class CtlOut {
 public:
  explicit CtlOut(FILE* stream = stdout) : buf_(new char[kPiece]) { reset(stream); }
  ~CtlOut() { hand_over(); }
  CtlOut(const CtlOut&) = delete;
  CtlOut& operator=(const CtlOut&) = delete;

  // Sends what is held to the current stream, then writes to `stream`.
  void reset(FILE* stream);
  FILE* stream() const { return stream_; }

  CTL_OUT_INLINE CtlOut& put(const char* text) {
    return text ? bytes(text, std::char_traits<char>::length(text)) : bytes("(null)", 6);
  }
  CTL_OUT_INLINE CtlOut& put(char c) { return bytes(&c, 1); }
  CTL_OUT_INLINE CtlOut& bytes(const char* p, size_t n) {
    if (n <= kPiece - used_) {
      std::memcpy(buf_.get() + used_, p, n);
      used_ += n;
    } else {
      put_long(p, n);
    }
    if (used_ >= limit_) hand_over();
    return *this;
  }
  // "%-*s": the text, then blanks up to `width` bytes.
  CtlOut& field(const char* text, size_t width);
  // "%*d" ("%0*d" when `zeros`, "%-*d" for a negative width); |width| <= 32.
  CtlOut& decimal(int64_t value, int width = 0, bool zeros = false) {
    char text[kNumberTextMax + 32];
    return bytes(text, size_t(put_decimal(text, value, width, zeros) - text));
  }
  // "%x" ("%0*x" with a width); width <= 32.
  CtlOut& hex(uint64_t value, int width = 0) {
    char text[kNumberTextMax + 32];
    return bytes(text, size_t(put_hex(text, value, width) - text));
  }

  // Hands what is held to the stream, and flushes the stream: fflush's result.
  int flush();

 private:
  static constexpr size_t kPiece = 64 * 1024;
  void put_long(const char* p, size_t n);
  void hand_over();

  std::unique_ptr<char[]> buf_;  // kPiece bytes, used_ of them held
  size_t used_ = 0;
  size_t limit_ = kPiece;  // hand over once this much is held
  FILE* stream_ = nullptr;
};
