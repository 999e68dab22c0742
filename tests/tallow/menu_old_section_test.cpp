// MENU Section of old-layout menu files (read with a version-17 parameter file).
#include <gtest/gtest.h>

#include "testkit/menu_builder.h"

namespace {

// Runs TALLOW on menu files in the old layout and compares the MENU Section it writes. The main
// tests fill a vector of nine menus, addressed by position, let build_old_menu_file turn it into
// bytes, and put them on a board beside a version-17 parameter file, which is what makes the
// program read the old layout. The expected text is put together from one line per item plus the
// tail helpers, which hold the suggestion lines and the END line of a menu. A last test gives the
// same parameter file a current-layout menu file, which must yield no section.
std::string item(const std::string& name, const std::string& priv, const std::string& prompt) {
  return menu_item_line(name, priv, prompt);
}
std::string suggestion(const std::string& name, const std::string& priv, const std::string& prompt) {
  return menu_suggestion_line(name, priv, prompt);
}

// Privilege is fixed at 0x30, which the listing writes as Disgrace, so expected lines use that
// word unless a test changes priv afterwards. Leaving the argument out keeps it nullopt, which a
// code that takes one shows as "% no argument".
MenuItemSpec make_item(uint16_t command, const std::string& prompt, std::optional<std::string> argument = std::nullopt) {
  MenuItemSpec s;
  s.command = command;
  s.priv = 0x30;
  s.prompt = prompt;
  s.argument = std::move(argument);
  return s;
}

// The menus with the commented suggestions the old layout gets after its items.
std::string main_tail() {
  // The comparison is exact, so the letter case matters: these suggestions say _Send_message and
  // _MAKE_Msg_Macro where the current code table has _SEND_message and _MAKE_MSG_Macro.
  return suggestion("_HISTORY", "Disgrace", "History") + suggestion("_MY_Macro", "Disgrace", "*Macro") +
         suggestion("_Send_message", "Disgrace", "Interlinechat") +
         suggestion("_Send_lines", "Disgrace", "Who's online") + " END Menu\n%\n";
}
// Carries a whole HISTORY MENU block after CONFIG's END line, because the nine old menus include
// no HISTORY entry and its text is therefore the same for any file. Its heading is indented by
// four spaces, not two, and its _MAIN line is live: it has no leading percent sign, unlike the
// suggestions around it.
std::string config_tail() {
  return suggestion("SET_MENU", "Disgrace", "ReturnMenu") + suggestion("SET_ASKGRAPH", "Disgrace", "Pgraphreset") +
         suggestion("SET_KEYS", "Disgrace", "KHotkeys") + suggestion("SET_GMENUS", "Disgrace", "ASCIIMenu") +
         suggestion("SET_BLOCK", "Disgrace", "BlockChat") + suggestion("SET_TIME", "Disgrace", "+ShowTime") +
         suggestion("SET_DEF", "Disgrace", "Def.Protocol") + suggestion("_MAKE_Macro", "Disgrace", "*DefaultMacro") +
         suggestion("_MAKE_Msg_Macro", "Disgrace", "!MessageMacro") +
         suggestion("_MAKE_File_Macro", "Disgrace", "@FileMacro") + " END Menu\n%\n%\n" + "    HISTORY MENU\n" +
         suggestion("USR_PWD", "Disgrace", "Password") + suggestion("USR_ADDRESS", "Extra", "Address") +
         suggestion("USR_BIRTHDAY", "Disgrace", "Birthday") + suggestion("USR_ALIAS", "Extra", "SchangeAlias") +
         suggestion("USR_PHONE", "Extra", "Telephone") + suggestion("USR_CITY", "Disgrace", "City") +
         suggestion("USR_LIST", "Disgrace", "UserList") + suggestion("USR_LANG", "Disgrace", "Language") +
         suggestion("USR_ANSWER", "Disgrace", "Myquestion") + suggestion("USR_NAME", "Extra", "Namechange") +
         "\t_MAIN\tTwit\t\tQuit\n" + " END Menu\n%\n";
}
std::string message_tail() {
  return suggestion("MSG_QUICK", "Disgrace", "Quickfind") + suggestion("MSG_QINQ", "Disgrace", "Test") +
         suggestion("MSG_RULES", "Disgrace", "VRules") + suggestion("MSG_NAREA", "Disgrace", "!Nextarea") +
         suggestion("_MY_Macro", "Disgrace", "*Macro") + suggestion("MSG_HELP", "Disgrace", "?Help\t<File>") +
         " END Menu\n%\n";
}
// The help suggestion here has a space before <File>, while the one in message_tail has a tab.
std::string file_tail() {
  return suggestion("F_NEW", "Disgrace", "NewFiles") + suggestion("F_DNHANG", "Disgrace", "-Down/Hangup") +
         suggestion("F_LONG", "Disgrace", "+LongList") + suggestion("F_ADOPT", "Disgrace", "Orphans") +
         suggestion("F_TEMP", "Disgrace", "ITempDir") + suggestion("_MY_Macro", "Disgrace", "*Macro") +
         suggestion("F_HELP", "Disgrace", "?Help <File>") + " END Menu\n%\n";
}
// Serves both WRed and LORE, which get the same two suggestions.
std::string editor_tail() {
  return suggestion("ED_DISK", "Extra", "DiskFile") + suggestion("ED_UUCP", "Extra", "UUCP") + " END Menu\n%\n";
}
// Follows the LORE menu at the end of the section. The SECTION menu in it is commented out down to
// its END line, so it is spelled out here and not built with the helpers.
const std::string kClose =
    "%\n%  SECTION MENU\n%\t_MAKE_section\tDisgrace\t\"Make a Section\"\n%\t_MAIN\t\tTwit\t\t\"Quit section\"\n"
    "% END Menu\n%\n%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n";

TEST(OldMenuSection, WritesAllNineMenusWithSuggestionsAndSkips) {
  // The position picks the menu: 0 MAIN, 1 CONFIG, 2 SYSOP, 3 MESSAGE, 4 FILE, 5 Old Echo, 6 Old
  // Matrix, 7 WRed, 8 LORE. Menus left empty are still written with their heading and tail.
  std::vector<MenuSpec> menus(9);
  // One item for each way a code can come out: a plain name, an always skipped code, an unknown
  // code and an outside command. The literal "\x05" "DOOR.BAT" must stay split, since a hex escape
  // takes every hex digit after it and "\x05D" would be the single byte 0x5D.
  menus[0].items = {make_item(0x1001, "Goodbye"), make_item(0x4001, "Areas"), make_item(0x00AB, "Odd"),
                    make_item(0x1007, "Door", std::string("\x05" "DOOR.BAT"))};
  menus[1].items = {make_item(0x200C, "City"), make_item(0x2002, "Help")};
  // 0x1002 and 0x1003 are ordinary codes elsewhere; it is their place in the Echo and Matrix menus
  // that gets them written after "% Skipping:".
  menus[5].items = {make_item(0x1002, "Stats")};
  menus[6].items = {make_item(0x1003, "Show", std::string("FILE"))};
  menus[7].items = {make_item(0x6001, "Save")};

  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(17, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", build_old_menu_file(menus));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  // An unknown code is reported in the listing and on standard error but leaves the exit status at
  // 0.
  EXPECT_EQ(run.status, 0);
  // Kind byte 5 comes out as KIND5 here, while the current layout names it SRUN. The unknown-code
  // text brings its own leading newline, hence the blank line after the skipped SYS_AREA item.
  EXPECT_EQ(run.out,
            "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU Section for English\n%\n"
            "%\n  MAIN MENU\n" +
                item("_GOODBYE", "Disgrace", "Goodbye") + "\n% Skipping:" + item("SYS_AREA", "Disgrace", "Areas") +
                "\n\n%\n%\t Don't recognize ab\n%\n" + item("_OUTSIDE", "Disgrace", "Door") + "  = KIND5  DOOR.BAT\n" +
                main_tail() + "%\n  CONFIG MENU\n% Skipping:" + item("USR_CITY", "Disgrace", "City") + "\n" +
                item("SET_HELP", "Disgrace", "Help") + "\n" + config_tail() + "%\n  SYSOP MENU\n END Menu\n%\n" +
                "%\n  MESSAGE MENU\n" + message_tail() + "%\n  FILE MENU\n" + file_tail() +
                "%\n  %%\t Old Echo MENU\n% Skipping:" + item("_STATS", "Disgrace", "Stats") +
                "\n% OLD END Menu\n%\n" + "%\n  %%\t Old Matrix MENU\n% Skipping:" + item("_SHOW", "Disgrace", "Show") +
                " = FILE\n% OLD END Menu\n%\n" + "%\n  WRed MENU\n" + item("ED_SAVE", "Disgrace", "Save") + "\n" +
                editor_tail() + "%\n  LORE MENU\n" + editor_tail() + kClose);
  EXPECT_EQ(run.err, "Don't recognize ab\n");
}

// Codes the old table does not take from the current one.
TEST(OldMenuSection, CodeTableDiffersFromTheCurrentOne) {
  struct Case {
    uint16_t code;
    std::string line;
  };
  // Covers the always skipped codes not used above, codes shared with the current table, and codes
  // only the current table has. For example, 0x600C is ED_DISK in the current layout but unknown
  // here, although editor_tail suggests that name.
  const Case cases[] = {
      {0x2001, "% Skipping:" + item("USR_PWD", "Disgrace", "X") + "\n"},
      {0x200D, "% Skipping:" + item("USR_LIST", "Disgrace", "X") + "\n"},
      {0x200E, "% Skipping:" + item("USR_LANG", "Disgrace", "X") + "\n"},
      {0x4003, "% Skipping:" + item("SYS_EVNT", "Disgrace", "X") + "\n"},
      {0x4004, "% Skipping:" + item("SYS_PRIV", "Disgrace", "X") + "\n"},
      {0x1008, item("CHG_AREA", "Disgrace", "X") + "\n"},
      {0x7000, item("_PICK_section", "Disgrace", "X") + "  % no argument\n"},
      {0x1009, "\n%\n%\t Don't recognize 1009\n%\n"},  // current only
      {0x2013, "\n%\n%\t Don't recognize 2013\n%\n"},
      {0x600C, "\n%\n%\t Don't recognize 600c\n%\n"},
  };
  std::vector<MenuSpec> menus(9);
  std::string lines;
  for (const Case& c : cases) {
    // SYSOP is used because it gets no suggestion lines, so its END line comes straight after the
    // items.
    menus[2].items.push_back(make_item(c.code, "X"));
    lines += c.line;
  }
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(17, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", build_old_menu_file(menus));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  std::string sysop = "%\n  SYSOP MENU\n" + lines + " END Menu\n%\n";
  EXPECT_NE(run.out.find(sysop), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "Don't recognize 1009\nDon't recognize 2013\nDon't recognize 600c\n");
}

// Old items keep their lock at byte 1 (no unused byte after the privilege).
TEST(OldMenuSection, LockedItems) {
  std::vector<MenuSpec> menus(9);
  MenuItemSpec door = make_item(0x1007, "Door", std::string("\x04" "COMMAND"));
  door.priv = 0xD0;
  // Lock bits count up from A at bit 0, so 0x5 (bits 0 and 2) is written as AC.
  door.lock = 0x5;
  MenuItemSpec stats = make_item(0x1002, "Stats");
  // After Z at bit 25 the digits begin: bit 26 is 0 and bit 31 is 5. The keys come out in bit
  // order, Z05, whatever the order of the terms here.
  stats.lock = (uint32_t(1) << 26) | (uint32_t(1) << 31) | (uint32_t(1) << 25);
  MenuItemSpec area = make_item(0x4001, "Areas");
  area.lock = uint32_t(1) << 1;
  menus[0].items = {door, area};
  menus[5].items = {stats};

  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(17, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", build_old_menu_file(menus));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  // Skipped items keep their lock keys too: SYS_AREA shows B from bit 1.
  const std::string main = "%\n  MAIN MENU\n" + menu_item_line("_OUTSIDE", "Sysop", "Door", "AC") +
                           "  = DOS  COMMAND\n% Skipping:" + menu_item_line("SYS_AREA", "Disgrace", "Areas", "B") +
                           "\n" + main_tail();
  const std::string echo = "%\n  %%\t Old Echo MENU\n% Skipping:" +
                           menu_item_line("_STATS", "Disgrace", "Stats", "Z05") + "\n% OLD END Menu\n%\n";
  EXPECT_NE(run.out.find(main), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(echo), std::string::npos) << run.out;
}

// The file name line is written before the version test, so it is all that remains on standard
// output when the file is refused.
TEST(OldMenuSection, CurrentLayoutFileFailsTheVersionTest) {
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(17, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", build_menu_file({}));
  MenuRun run = board.run();
  ASSERT_TRUE(run.framed);
  EXPECT_EQ(run.out, "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n");
}

}  // namespace
