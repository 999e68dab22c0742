// The manual pages as installed: each renders without a groff warning and
// without a font escape lost in its text, its .TH line carries the release,
// its gzip'd copy has no name or time stamp and unpacks to the page, it says
// which character set the text is in, and it points to its neighbours.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/tools.h"

namespace {

const std::vector<std::string> kPrograms = split_words(PROGRAM_NAMES);

std::string page_path(const std::string& program) { return PAGES_DIR "/" + program + ".1"; }

// Every page by file name: the programs' and the others.
std::vector<std::string> all_pages() {
  std::vector<std::string> pages;
  for (const std::string& p : kPrograms) pages.push_back(p + ".1");
  for (const std::string& p : split_words(OTHER_PAGES)) pages.push_back(p);
  return pages;
}

std::string rendered_page(const std::string& page) {
  RunResult r = run_program(GROFF_COMMAND, {"-man", "-Tutf8", "-P-cbou", PAGES_DIR "/" + page});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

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
  for (const std::string& p : all_pages()) {
    SCOPED_TRACE(p);
    RunResult r = run_program(GROFF_COMMAND, {"-man", "-Tutf8", "-ww", "-z", PAGES_DIR "/" + p});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// A font escape inside the arguments of a font macro (.IB dir "x\fR, ...")
// loses its backslash in some renderers, leaving "xR," in the text; the
// pages write such mixed runs with escapes alone. No escape is left over in
// the rendered text either.
TEST(ManPages, NoFontEscapeLostInTheText) {
  ASSERT_EQ(missing_tool(GROFF_COMMAND, "groff"), "");
  const std::vector<std::string> macros = {".B ", ".I ", ".BR ", ".RB ", ".BI ", ".IB ", ".IR ", ".RI "};
  for (const std::string& p : all_pages()) {
    SCOPED_TRACE(p);
    std::istringstream source(read_file(PAGES_DIR "/" + p));
    int number = 0;
    for (std::string line; std::getline(source, line);) {
      ++number;
      for (const std::string& m : macros) {
        if (line.compare(0, m.size(), m) == 0) {
          EXPECT_EQ(line.find("\\f"), std::string::npos) << "line " << number << ": " << line;
        }
      }
    }
    const std::string text = rendered_page(p);
    for (const char* escape : {"\\f", "\\e", "\\(", "\\*", "\\-", "\\&"})
      EXPECT_EQ(text.find(escape), std::string::npos) << escape;
    // A font escape that lost only its backslash: "FILES.BBS.tmpfR,".
    std::smatch font;
    EXPECT_FALSE(std::regex_search(text, font, std::regex("f[BIRP](?![a-z])"))) << font.str(0);
  }
}

// Each page's SEE ALSO names the suite's page, and that one names them all.
TEST(ManPages, SeeAlsoNamesTheNeighbours) {
  const auto see_also = [](const std::string& page) {
    const std::string source = read_file(PAGES_DIR "/" + page);
    const size_t at = source.find("\n.SH SEE ALSO\n");
    return at == std::string::npos ? std::string() : source.substr(at);
  };
  const std::string suite = see_also("wrenutil.7");
  for (const std::string& p : all_pages()) {
    SCOPED_TRACE(p);
    if (p == "wrenutil.7") continue;
    EXPECT_NE(see_also(p).find("\n.BR wrenutil (7)"), std::string::npos);
    std::string name = p.substr(0, p.rfind('.'));
    for (size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 2))
      name.replace(dash, 1, "\\-");
    EXPECT_NE(suite.find("\n.BR " + name + " (" + p.substr(p.rfind('.') + 1) + ")"), std::string::npos) << name;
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
