// The echo control reader and the character-set reader of TALLOW's message
// areas. Input: u8 flags (bit 0: Areas.BBS form), u16 area number, u8 tag
// length and the tag, u8 character-set entry, then the file bytes, read both
// as the echo control file and as the character-set file.
#include <string>

#include "fuzz/support/fuzz_util.h"
#include "fuzz/support/tallow_context.h"
#include "tallow/charset.h"
#include "tallow/echo_control.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  bool areas_bbs = data[0] & 1;
  int number = data[1] | (data[2] << 8);
  size_t tag_len = data[3];
  if (size - 4 < tag_len + 1) return 0;
  std::string tag(reinterpret_cast<const char*>(data + 4), tag_len);
  uint8_t charset_entry = data[4 + tag_len];
  const uint8_t* file = data + 5 + tag_len;
  size_t file_size = size - 5 - tag_len;

  TallowContext ctx;
  EchoControl echo;
  echo.file = fuzz::memory_stream(file, file_size);
  echo.areas_bbs = areas_bbs;
  put_echo_scan(ctx, &echo, number, tag);
  put_echo_scan(ctx, &echo, number, tag);  // read again from the start, as each area does
  close_echo_control(&echo);

  const std::string charset = fuzz::scratch_dir() + "/CHARSET.DAT";
  if (fuzz::write_host_file(charset, file, file_size)) {
    fuzz::set_prm_texts(&ctx.prm, {{kPrmCharsetName, charset}});
    put_charset(ctx, charset_entry);
  }
  return 0;
}
