// MENU SECTION of current-layout menu files, and how the files are found.
#include <gtest/gtest.h>

#include "formats/prm.h"
#include "tests/support/menu_builder.h"

namespace {

// Runs TALLOW on current-layout menu files and checks both the text of the MENU SECTION and the
// search for the file behind it. The MenuSection tests describe menus as MenuItemSpec lists, let
// build_menu_file make the bytes, and compare the output with text built from the same items,
// framed by kFrom and kEnd. The MenuLoading tests keep the menus small and vary the menu
// directory, the files present and the language count instead. A version-18 parameter file selects
// the layout in all of them.
std::string item(const std::string& name, const std::string& priv, const std::string& prompt) {
  return menu_item_line(name, priv, prompt);
}
// Takes the keys before the prompt, the order in which they appear in the calls below, and swaps
// them for menu_item_line, which wants them last. Both are strings, so a mix-up would compile.
std::string locked(const std::string& name, const std::string& priv, const std::string& keys,
                   const std::string& prompt) {
  return menu_item_line(name, priv, prompt, keys);
}

const std::string kEnd = "%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n";
// The default parameter file looks in C:\Lang\, and the name is shown in the program's own
// capitals even though the tests store LANG/ENGLISH.MNU.
const std::string kFrom = "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n";

// A nullopt argument differs from an argument that is present but short; OutsideCommandKindWords
// depends on the two staying apart.
MenuItemSpec make_item(uint16_t command, uint8_t priv, const std::string& prompt, uint32_t lock = 0,
                  std::optional<std::string> argument = std::nullopt) {
  MenuItemSpec s;
  s.command = command;
  s.priv = priv;
  s.prompt = prompt;
  s.lock = lock;
  s.argument = std::move(argument);
  return s;
}

// The count is signed so that LanguageCount can pass negative values through the same kind of
// field.
std::string english_prm(int8_t count = 1) { return menu_board_prm(18, count, {std::string("ENGLISH")}); }

// MAIN with a title and items of every shape, CONFIG without a title, the
// rest empty.
std::vector<MenuSpec> sample_menus() {
  std::vector<MenuSpec> menus(15);
  menus[0].title = "Main Menu";
  // 0x4001 is a known code that writes nothing at all, neither a line nor a message, so Area is
  // absent from the expected text. 0x00AB is unknown and is reported. The lock on Change is bit
  // 26, the first after the letters, and shows as 0.
  menus[0].items = {
      make_item(0x1001, 0x50, "Goodbye"),
      make_item(0x1003, 0x30, "Show", 0, std::string("WELCOME")),
      make_item(0x1007, 0xD0, "Door", 0x5, std::string("\x05" "DOOR.BAT")),
      make_item(0x4001, 0x50, "Area"),
      make_item(0x00AB, 0x50, "Odd"),
      make_item(0x1008, 0x50, "Change", uint32_t(1) << 26),
  };
  // 0x200C is SET_DEF in this layout; the old one reads the same code as USR_CITY.
  menus[1].items = {make_item(0x200C, 0x30, "Protocol")};
  menus[3].title = "Messages";
  menus[3].items = {make_item(0x3017, 0x50, "Help", 0, std::string("MSGHELP"))};
  return menus;
}

// Must be kept in step with sample_menus. A title follows the heading in quotes after a tab, and
// CONFIG, having none, ends its heading at the word MENU.
std::string sample_main_and_config() {
  return "%\n  MAIN MENU\t\"Main Menu\"\n" + item("_GOODBYE", "Normal", "Goodbye") + "\n" +
         item("_SHOW", "Disgrace", "Show") + " = WELCOME\n" + locked("_OUTSIDE", "Sysop", "AC", "Door") +
         "  = SRUN  DOOR.BAT\n" + "\n%\n%\t Don't recognize ab\n%\n" + locked("CHG_AREA", "Normal", "0", "Change") +
         "\n" + " END Menu\n%\n" + "%\n  CONFIG MENU\n" + item("SET_DEF", "Disgrace", "Protocol") + "\n" +
         " END Menu\n%\n";
}
std::string sample_message() {
  return "%\n  MESSAGE MENU\t\"Messages\"\n" + item("MSG_HELP", "Normal", "Help") + " = MSGHELP\n END Menu\n%\n";
}
std::string empty_menu(const std::string& word) { return "%\n  " + word + " MENU\n END Menu\n%\n"; }

TEST(MenuSection, WritesEveryMenuWithItemsInFileOrder) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(english_prm());
  board.file("LANG/ENGLISH.MNU", build_menu_file(sample_menus()));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  EXPECT_EQ(run.status, 0);
  // Without options an empty menu is left out entirely: SYSOP, between CONFIG and MESSAGE, and
  // everything after MESSAGE leave no trace.
  EXPECT_EQ(run.out, kFrom + "%\n%\nMENU SECTION for English\n%\n" + sample_main_and_config() + sample_message() + kEnd);
  EXPECT_EQ(run.err, "Don't recognize ab\n");
}

TEST(MenuSection, FullListingWritesEmptyMenusToo) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(english_prm());
  board.file("LANG/ENGLISH.MNU", build_menu_file(sample_menus()));
  MenuRun run = board.run({"-V"});
  ASSERT_TRUE(run.framed);
  // With -V all fifteen menus appear in file order, so the empty SYSOP has to stand between CONFIG
  // and MESSAGE, and the eleven after MESSAGE follow in the loop.
  std::string expected = kFrom + "%\n%\nMENU SECTION for English\n%\n" + sample_main_and_config() +
                         empty_menu("SYSOP") + sample_message();
  for (const char* word : {"FILE", "HISTORY", "WRed", "LORE", "SECTION", "CUSTOM1", "CUSTOM2", "CUSTOM3",
                           "CUSTOM4", "CUSTOM5", "CUSTOM6"})
    expected += empty_menu(word);
  EXPECT_EQ(run.out, expected + kEnd);
}

TEST(MenuSection, AFileWithOnlyEmptyMenusWritesTheFrame) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(english_prm());
  board.file("LANG/ENGLISH.MNU", build_menu_file({}));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  EXPECT_EQ(run.out, kFrom + "%\n%\nMENU SECTION for English\n%\n" + kEnd);
}

// The kind byte of an outside command's argument names its kind word.
TEST(MenuSection, OutsideCommandKindWords) {
  struct Case {
    std::optional<std::string> argument;
    std::string shown;
  };
  // Kinds 1, 3, 4, 5 and 6 have words; another value such as 9 is written as KIND and its number.
  // A lone kind byte gives its word and an empty command, leaving two trailing spaces. The
  // literals are split because a following B or C would otherwise join the hex escape: "\x01B" is
  // the byte 0x1B.
  const Case cases[] = {
      {std::string("\x01" "BYE"), "  = EXIT  BYE"},    {std::string("\x03" "RUN.EXE"), "  = RUN  RUN.EXE"},
      {std::string("\x04" "COMMAND"), "  = DOS  COMMAND"}, {std::string("\x05" "S.BAT"), "  = SRUN  S.BAT"},
      {std::string("\x06" "SH"), "  = SDOS  SH"},      {std::string("\x09" "X"), "  = KIND9  X"},
      {std::string("\x03"), "  = RUN  "},               {std::string(""), "  = KIND0  "},
      {std::nullopt, "  % no argument"},
  };
  std::vector<MenuSpec> menus(1);
  std::string expected = kFrom + "%\n%\nMENU SECTION for English\n%\n%\n  MAIN MENU\n";
  for (const Case& c : cases) {
    // All cases share one MAIN menu, so a single run checks them, and the expected text must grow
    // in the same order as the items.
    menus[0].items.push_back(make_item(0x1007, 0x50, "Out", 0, c.argument));
    expected += item("_OUTSIDE", "Normal", "Out") + c.shown + "\n";
  }
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(english_prm());
  board.file("LANG/ENGLISH.MNU", build_menu_file(menus));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  EXPECT_EQ(run.out, expected + " END Menu\n%\n" + kEnd);
}

// Standard error with the scratch directory taken out of every path.
std::string without_root(const std::string& err) {
  std::string out = err;
  // Each pass cuts from the start of the path, just after the last space, through the slash that
  // ends the scratch directory's name: "tallow: /tmp/wren-test-ab/MENU/X" becomes "tallow:
  // MENU/X". With no space before it, rfind gives npos and adding 1 wraps to 0, the start of the
  // text. This relies on a path without spaces and on a slash after the directory name.
  for (size_t at; (at = out.find("/wren-test-")) != std::string::npos;) {
    const size_t from = out.rfind(' ', at) + 1, to = out.find('/', at + 1);
    out.erase(from, to + 1 - from);
  }
  return out;
}

// Where the menu file of a language is looked for, and what is written when
// it is missing or broken: a language without its menus is named on
// standard error (paths below the board) and the run ends with status 4.
TEST(MenuLoading, FileNamesAndFallbacks) {
  const std::string one_item = build_menu_file({MenuSpec{std::nullopt, {make_item(0x1001, 0x50, "Bye")}}});
  // The heading says French even where the menus come from ENGLISH.MNU: it names the language, not
  // the file that was found.
  const std::string section = "%\n%\nMENU SECTION for French\n%\n%\n  MAIN MENU\n" + item("_GOODBYE", "Normal", "Bye") +
                              "\n END Menu\n%\n" + kEnd;
  // MENU is in capitals because that directory exists on the board and is shown as stored, while
  // French.MNU, which was not found, keeps the spelling it was looked for with. In the case
  // without any files the directory is missing too, and the message says Menu.
  const std::string neither = "tallow: MENU/French.MNU: No such file or directory\n"
                              "tallow: ENGLISH.MNU: No such file or directory\n";
  struct Case {
    const char* name;
    std::optional<std::string> lang_dir;
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;
    std::string err;
  };
  // Only a missing file leads on to ENGLISH.MNU. One that opens but is refused has already had its
  // "Getting menus from" line written, and gets a single message with no second attempt. The cut
  // at 93 bytes is one short of the 94-byte header, the longest file that must still fail that
  // test.
  const Case cases[] = {
      {"language file in the menu directory", std::string("C:\\MENU\\"), {{"MENU/FRENCH.MNU", one_item}},
       "%\n%\tGetting menus from: C:\\Menu\\French.MNU\n%\n" + section, ""},
      {"missing, ENGLISH.MNU in the current directory", std::string("C:\\MENU\\"), {{"ENGLISH.MNU", one_item}},
       "%\n%\tGetting menus from: ENGLISH.MNU\n%\n" + section, ""},
      {"ENGLISH.MNU is not looked for in the menu directory", std::string("C:\\MENU\\"),
       {{"MENU/ENGLISH.MNU", one_item}}, "", neither},
      {"missing, no ENGLISH.MNU", std::string("C:\\MENU\\"), {}, "",
       "tallow: Menu/French.MNU: No such file or directory\ntallow: ENGLISH.MNU: No such file or directory\n"},
      {"no menu directory: the name alone", std::nullopt, {{"FRENCH.MNU", one_item}},
       "%\n%\tGetting menus from: French.MNU\n%\n" + section, ""},
      {"wrong version word", std::string("C:\\MENU\\"),
       {{"MENU/FRENCH.MNU", build_old_menu_file({MenuSpec{std::nullopt, {make_item(0x1001, 0x50, "Bye")}}})}},
       "%\n%\tGetting menus from: C:\\Menu\\French.MNU\n%\n",
       "tallow: MENU/FRENCH.MNU: not a menu file of this layout: version word 2, 6 expected\n"},
      {"shorter than its header", std::string("C:\\MENU\\"), {{"MENU/FRENCH.MNU", one_item.substr(0, 93)}},
       "%\n%\tGetting menus from: C:\\Menu\\French.MNU\n%\n",
       "tallow: MENU/FRENCH.MNU: not a menu file: shorter than its 94-byte header\n"},
      {"empty file", std::string("C:\\MENU\\"), {{"MENU/FRENCH.MNU", ""}},
       "%\n%\tGetting menus from: C:\\Menu\\French.MNU\n%\n",
       "tallow: MENU/FRENCH.MNU: not a menu file: shorter than its 94-byte header\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board for each case keeps one case's files from satisfying the search of the next.
    MenuBoard board(PROGRAM_TALLOW);
    board.prm(menu_board_prm(18, 1, {std::string("FRENCH")}, c.lang_dir));
    for (const auto& [path, bytes] : c.files) board.file(path, bytes);
    MenuRun run = board.run();
    ASSERT_TRUE(run.framed);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(without_root(run.err), c.err);
    // Any text on standard error in these cases means a language went without its menus, so the
    // expected status follows from it.
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 4);
  }
}

// One section per language; a count past the twelve names stops at twelve.
TEST(MenuLoading, LanguageCount) {
  const std::string file = build_menu_file({});
  // The file lies only in the current directory, so every language, named or not, falls back to it
  // and the source line is the same each time.
  auto section = [](const std::string& name) {
    return "%\n%\tGetting menus from: ENGLISH.MNU\n%\n%\n%\nMENU SECTION for " + name + "\n%\n" + kEnd;
  };
  std::string twelve = section("English");
  // The parameter file names just the first language; slots 2 to 12 are blank, and their headings
  // end after "for ".
  for (int i = 1; i < 12; i++) twelve += section("");
  struct Case {
    int8_t count;
    std::string expected;
  };
  // Zero and negative counts write nothing, not even a frame. 12 is the last count taken as it is,
  // and 100 still fits int8_t while lying well past the limit.
  const Case cases[] = {{0, ""}, {-3, ""}, {1, section("English")}, {12, twelve}, {100, twelve}};
  for (const Case& c : cases) {
    // The cast makes the trace show a number; an int8_t would be printed as a character.
    SCOPED_TRACE(int(c.count));
    MenuBoard board(PROGRAM_TALLOW);
    board.prm(menu_board_prm(18, c.count, {std::string("ENGLISH")}));
    board.file("ENGLISH.MNU", file);
    MenuRun run = board.run();
    ASSERT_TRUE(run.framed);
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST(MenuLoading, EachLanguageGetsItsOwnFile) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(18, 2, {std::string("ENGLISH"), std::string("GERMAN")}));
  board.file("LANG/ENGLISH.MNU", build_menu_file({MenuSpec{std::nullopt, {make_item(0x1001, 0x50, "Bye")}}}));
  // Differs from the English file in title, code and prompt, so a section built from the wrong
  // file cannot match.
  board.file("LANG/GERMAN.MNU", build_menu_file({MenuSpec{std::string("Haupt"), {make_item(0x1002, 0x50, "Info")}}}));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  // The sections follow each other in language order, each complete with its own source line and
  // closing frame.
  EXPECT_EQ(run.out, kFrom + "%\n%\nMENU SECTION for English\n%\n%\n  MAIN MENU\n" + item("_GOODBYE", "Normal", "Bye") +
                         "\n END Menu\n%\n" + kEnd + "%\n%\tGetting menus from: C:\\Lang\\German.MNU\n%\n" +
                         "%\n%\nMENU SECTION for German\n%\n%\n  MAIN MENU\t\"Haupt\"\n" +
                         item("_STATS", "Normal", "Info") + "\n END Menu\n%\n" + kEnd);
}

}  // namespace
