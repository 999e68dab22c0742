// Broken menu files: offsets and runs outside the file, missing terminators,
// oversized files. Nothing may be read outside the loaded bytes.
#include <gtest/gtest.h>

#include <functional>

#include "testkit/menu_builder.h"

namespace {

constexpr size_t kItem = kMenuHeaderSize;  // MAIN's only item
constexpr size_t kPrompt = kItem + 6, kArgument = kItem + 10;
constexpr size_t kMain = 4;  // MAIN's entry: items, count, title
constexpr size_t kOldItem = kOldMenuHeaderSize;
constexpr size_t kOldPrompt = kOldItem + 5, kOldArgument = kOldItem + 9;

const std::string kItemHead = "\t_SHOW               Normal        ";
const std::string kEnd = "%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n";

// MAIN holds one _SHOW item with the prompt "Show" and the argument "FILE";
// the argument is the last text of the file.
std::vector<MenuSpec> one_show(bool titled) {
  MenuItemSpec show;
  show.command = 0x1003;
  show.prompt = "Show";
  show.argument = "FILE";
  std::vector<MenuSpec> menus(1);
  menus[0].items = {show};
  if (titled) menus[0].title = "T";
  return menus;
}

// TALLOW's menu bytes for a board with one English menu file of `bytes`,
// read with a parameter file of `version` (18: current layout, 17: old).
MenuRun run_menus(uint8_t version, const std::string& bytes) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(version, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", bytes);
  return board.run();
}

struct Case {
  const char* name;
  std::function<void(std::string*)> damage;
  std::string main_menu;  // MAIN's lines between its header line and " END Menu"
};

const Case kCurrentCases[] = {
    {"intact", [](std::string*) {}, kItemHead + "\"Show\" = FILE\n"},
    {"prompt offset 0", [](std::string* b) { patch_le16(b, kPrompt, 0); }, kItemHead + "\"\" = FILE\n"},
    {"prompt offset past the end", [](std::string* b) { patch_le16(b, kPrompt, 0xFFF0); },
     kItemHead + "\"\" = FILE\n"},
    {"argument offset 0", [](std::string* b) { patch_le16(b, kArgument, 0); },
     kItemHead + "\"Show\"  % no argument\n"},
    {"argument offset at the end", [](std::string* b) { patch_le16(b, kArgument, uint16_t(b->size())); },
     kItemHead + "\"Show\"  % no argument\n"},
    {"last text without its NUL", [](std::string* b) { b->pop_back(); }, kItemHead + "\"Show\" = FILE\n"},
    {"argument is the last byte", [](std::string* b) { patch_le16(b, kArgument, uint16_t(b->size() - 2)); },
     kItemHead + "\"Show\" = E\n"},
    {"item offset past the end", [](std::string* b) { patch_le16(b, kMain, 0xFFF0); },
     "%\t Menu items past the end of the file: 1 skipped\n"},
    {"item run overruns the file", [](std::string* b) { patch_le16(b, kMain + 2, 40000); },
     kItemHead + "\"Show\" = FILE\n" + "%\t Menu items past the end of the file: 39999 skipped\n"},
    {"item cut by the end of the file",
     [](std::string* b) {
       patch_le16(b, kMain, uint16_t(b->size() - 11));
     },
     "%\t Menu items past the end of the file: 1 skipped\n"},
};

TEST(MenuBadInput, CurrentLayoutItems) {
  for (const Case& c : kCurrentCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = build_menu_file(one_show(false));
    c.damage(&bytes);
    MenuRun run = run_menus(18, bytes);
    ASSERT_TRUE(run.framed);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU SECTION for English\n%\n"
                       "%\n  MAIN MENU\n" + c.main_menu + " END Menu\n%\n" + kEnd);
  }
}

const Case kOldCases[] = {
    {"prompt offset 0", [](std::string* b) { patch_le16(b, kOldPrompt, 0); }, kItemHead + "\"\" = FILE\n"},
    {"argument offset past the end", [](std::string* b) { patch_le16(b, kOldArgument, 0xFFFF); },
     kItemHead + "\"Show\"  % no argument\n"},
    {"last text without its NUL", [](std::string* b) { b->pop_back(); }, kItemHead + "\"Show\" = FILE\n"},
    {"item run overruns the file", [](std::string* b) { patch_le16(b, 6, 3); },
     kItemHead + "\"Show\" = FILE\n" + "%\t Menu items past the end of the file: 2 skipped\n"},
};

TEST(MenuBadInput, OldLayoutItems) {
  for (const Case& c : kOldCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = build_old_menu_file(one_show(false));
    c.damage(&bytes);
    MenuRun run = run_menus(17, bytes);
    ASSERT_TRUE(run.framed);
    // MAIN's items, then its suggestions
    std::string main = "%\n  MAIN MENU\n" + c.main_menu + "%\t_HISTORY";
    EXPECT_NE(run.out.find(main), std::string::npos) << run.out;
  }
}

TEST(MenuBadInput, TitleOffsets) {
  constexpr uint16_t kAtPrompt = 0;       // stands for the prompt text's offset
  constexpr uint16_t kAtStart = 0xFFFD;   // stands for offset 0
  struct TitleCase {
    const char* name;
    uint16_t title;
    std::string header;
  };
  const TitleCase cases[] = {
      {"no title", 0xFFFF, "%\n  MAIN MENU\n"},
      {"past the end", 0xFFFE, "%\n  MAIN MENU\t\"\"\n"},
      {"any text of the file", kAtPrompt, "%\n  MAIN MENU\t\"Show\"\n"},
      // Offset 0 is a text like any other: the version word 6, 0.
      {"offset 0", kAtStart, "%\n  MAIN MENU\t\"\x06\"\n"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = build_menu_file(one_show(true));
    uint16_t prompt_at = uint16_t(uint8_t(bytes[kPrompt]) | (uint8_t(bytes[kPrompt + 1]) << 8));
    uint16_t title = c.title == kAtPrompt ? prompt_at : c.title == kAtStart ? 0 : c.title;
    patch_le16(&bytes, kMain + 4, title);
    MenuRun run = run_menus(18, bytes);
    ASSERT_TRUE(run.framed);
    EXPECT_EQ(run.out, "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU SECTION for English\n%\n" +
                           c.header + kItemHead + "\"Show\" = FILE\n END Menu\n%\n" + kEnd);
  }
}

// A file of 64 KiB or more is read whole, not cut to the low 16 bits of its
// size; past 1 MiB (out of reach of every offset and count) it is cut there.
TEST(MenuBadInput, LargeFilesAreReadWhole) {
  const std::string base = build_menu_file(one_show(false));
  const std::string expected = "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU SECTION for English\n%\n"
                               "%\n  MAIN MENU\n" + kItemHead + "\"Show\" = FILE\n END Menu\n%\n" + kEnd;
  for (size_t size : {size_t(65536), size_t(65536 + 10), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    MenuRun run = run_menus(18, base + std::string(size - base.size(), 'x'));
    ASSERT_TRUE(run.framed);
    EXPECT_EQ(run.out, expected);
  }
}

}  // namespace
