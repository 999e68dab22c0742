// The manual pages as installed: each renders without a groff warning, its
// .TH line carries the release, its gzip'd copy has no name or time stamp
// and unpacks to the page, and it says which character set the text is in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/tools.h"

namespace {

const std::vector<std::string> kPrograms = split_words(PROGRAM_NAMES);

std::string page_path(const std::string& program) { return PAGES_DIR "/" + program + ".1"; }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The page as plain text: groff's ASCII device without overstriking.
std::string rendered(const std::string& program) {
  RunResult r = run_program(GROFF_COMMAND, {"-man", "-Tascii", "-P-cbou", page_path(program)});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(ManPages, RenderWithoutGroffWarnings) {
  ASSERT_EQ(missing_tool(GROFF_COMMAND, "groff"), "");
  ASSERT_FALSE(kPrograms.empty());
  for (const std::string& p : kPrograms) {
    SCOPED_TRACE(p);
    RunResult r = run_program(GROFF_COMMAND, {"-man", "-Tutf8", "-ww", "-z", page_path(p)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST(ManPages, TitleLineCarriesTheReleaseDateAndVersion) {
  for (const std::string& p : kPrograms) {
    SCOPED_TRACE(p);
    std::string page = read_file(page_path(p));
    EXPECT_EQ(page.substr(0, page.find('\n')),
              ".TH " + upper(p) + " 1 \"" RELEASE_DATE "\" \"wrenutil " RELEASE_VERSION "\" \"Wrenboard maintenance\"");
  }
}

TEST(ManPages, CompressedWithoutNameOrTimeStamp) {
  ASSERT_EQ(missing_tool(GZIP_COMMAND, "gzip"), "");
  for (const std::string& p : kPrograms) {
    SCOPED_TRACE(p);
    std::string gz = read_file(page_path(p) + ".gz");
    ASSERT_GE(gz.size(), 10u);
    EXPECT_EQ(gz.substr(0, 3), std::string("\x1f\x8b\x08", 3));
    EXPECT_EQ(gz[3], '\0');                           // flags: no file name
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0'));  // no time stamp
    EXPECT_EQ(gz[8], '\x02');                          // best compression (-9)
    RunResult r = run_program(GZIP_COMMAND, {"-dc", page_path(p) + ".gz"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(page_path(p)));
  }
}

TEST(ManPages, SayTheCharacterSetAndHowToReadItAsUtf8) {
  ASSERT_EQ(missing_tool(GROFF_COMMAND, "groff"), "");
  for (const std::string& p : kPrograms) {
    SCOPED_TRACE(p);
    std::string text = rendered(p);
    EXPECT_NE(text.find("CP437"), std::string::npos);
    EXPECT_NE(text.find("iconv -f CP437 -t UTF-8"), std::string::npos);
  }
}

TEST(ManPages, TallowSaysHowToGiveTheBoardCrLf) {
  ASSERT_EQ(missing_tool(GROFF_COMMAND, "groff"), "");
  std::string text = rendered("tallow");
  EXPECT_NE(text.find("sed 's/$/\\r/'"), std::string::npos);
  EXPECT_NE(text.find("unix2dos"), std::string::npos);
}

}  // namespace
