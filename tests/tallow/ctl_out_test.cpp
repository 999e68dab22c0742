// The control text's buffer: what reaches the stream, and when.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tallow/ctl_out.h"

namespace {

// Flushes first so that what stdio holds is in the file before the rewind. The loop reads to end
// of file, so the caller may go on writing, and what it writes is appended.
std::string stream_bytes(FILE* f) {
  std::string bytes;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, got);
  return bytes;
}

TEST(CtlOut, FieldsArePaddedAsPrintfPadsThem) {
  // The two _MAKE_FILE_ names have 20 and 21 characters: one just fills the wide field, the other
  // runs over it uncut.
  const char* texts[] = {"", "F_NEW", "_MAKE_FILE_Macro1234", "_MAKE_FILE_Macro12345", "Asstsysop", nullptr};
  for (const char* text : texts) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
      // No flush is called, so the inner block must end, destroying `out`, before the stream is
      // read.
      CtlOut out(f);
      out.put('\t').field(text, 20).field(text, 14).put(text).put('\n');
    }
    char want[128];
    std::snprintf(want, sizeof want, "\t%-20s%-14s%s\n", text ? text : "(null)", text ? text : "(null)",
                  text ? text : "(null)");
    EXPECT_EQ(stream_bytes(f), want) << (text ? text : "null");
    std::fclose(f);
  }
}

TEST(CtlOut, HandsOverInPiecesAndAFailedWriteStaysOnTheStream) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  CtlOut out(f);
  std::string want;
  const std::string line = "\tDOWNLOAD PATH\tC:\\FILES\\AREA\\\n";
  // A line is 30 bytes, so the loop stops at 65520, 16 short of 64 KiB; the next line crosses that
  // mark.
  while (want.size() < 64 * 1024 - line.size()) {
    out.put(line.c_str());
    want += line;
  }
  EXPECT_EQ(stream_bytes(f).size(), 0u);  // less than a piece is held
  out.put(line.c_str()).decimal(-32768, 4, true);
  want += line + "-32768";
  // Once a piece is full it goes out whole.
  const std::string sent = stream_bytes(f);
  EXPECT_GE(sent.size(), 64 * 1024 - line.size());
  EXPECT_TRUE(want.compare(0, sent.size(), sent) == 0);
  out.put('\n').flush();
  EXPECT_TRUE(stream_bytes(f) == want + "\n");
  std::fclose(f);

  FILE* read_only = std::fopen("/dev/null", "r");
  ASSERT_NE(read_only, nullptr);
  out.reset(read_only);
  out.put("lost\n");
  out.flush();
  EXPECT_TRUE(std::ferror(read_only));
  std::fclose(read_only);
  // Detaches the closed stream before `out` is destroyed.
  out.reset(nullptr);
}

}  // namespace
