// Every command code of both menu layouts, 0x0000 to 0xFFFF: the name and
// kind each one is written with, the codes that write nothing, the codes
// the old layout always skips, and "Don't recognize" for all the others.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/menu_builder.h"

namespace {

enum Kind { PLAIN, ARGUMENT, OUTSIDE, SILENT };

struct Named {
  std::string name;
  Kind kind;
  bool skipped;  // old layout: written after "% Skipping:"
};

struct Run {
  uint16_t first;
  std::vector<std::pair<const char*, Kind>> names;  // in code order from `first`
};

// The current layout's codes, in code order.
const std::vector<Run> kCurrentRuns = {
    {0x1001,
     {{"_GOODBYE", PLAIN},
      {"_STATS", PLAIN},
      {"_SHOW", ARGUMENT},
      {"_YELL", PLAIN},
      {"_USERLIST", PLAIN},
      {"_VERSION", PLAIN},
      {"_OUTSIDE", OUTSIDE},
      {"CHG_AREA", PLAIN},
      {"_SYSOP_Message", PLAIN}}},
    {0x10F1, {{"_MAIN", PLAIN}, {"_CONFIG", PLAIN}, {"_SYSOP", PLAIN}, {"_MESSAGE", PLAIN}, {"_FILE", PLAIN}}},
    {0x10FA, {{"_HISTORY", PLAIN}}},
    {0x1100,
     {{"_SECTION", PLAIN},
      {"_CUSTOM1", PLAIN},
      {"_CUSTOM2", PLAIN},
      {"_CUSTOM3", PLAIN},
      {"_CUSTOM4", PLAIN},
      {"_CUSTOM5", PLAIN},
      {"_CUSTOM6", PLAIN}}},
    {0x2002,
     {{"SET_HELP", PLAIN},
      {"SET_NULLS", PLAIN},
      {"SET_WIDTH", PLAIN},
      {"SET_LEN", PLAIN},
      {"SET_TABS", PLAIN},
      {"SET_MORE", PLAIN},
      {"SET_VID", PLAIN},
      {"SET_CLS", PLAIN},
      {"SET_EDIT", PLAIN},
      {"SET_IBM", PLAIN},
      {"SET_DEF", PLAIN}}},
    {0x200F,
     {{"SET_TALK", PLAIN},
      {"SET_MENU", PLAIN},
      {"SET_ASKGRAPH", PLAIN},
      {"SET_KEYS", PLAIN},
      {"SET_GMENUS", PLAIN},
      {"SET_BLOCK", PLAIN},
      {"SET_TIME", PLAIN}}},
    {0x2050,
     {{"USR_PWD", PLAIN},
      {"USR_ADDRESS", PLAIN},
      {"USR_PHONE", PLAIN},
      {"USR_CITY", PLAIN},
      {"USR_LIST", PLAIN},
      {"USR_LANG", PLAIN},
      {"USR_ALIAS", PLAIN},
      {"USR_BIRTHDAY", PLAIN},
      {"USR_ANSWER", PLAIN},
      {"USR_NAME", PLAIN}}},
    {0x3001,
     {{"MSG_FORWARD", PLAIN},  {"MSG_PRIOR", PLAIN},    {"MSG_PARENT", PLAIN},   {"MSG_CHILD", PLAIN},
      {"MSG_NEXT", PLAIN},     {"MSG_NONSTOP", PLAIN},  {"MSG_EDIT_NEW", PLAIN}, {"MSG_EDIT_REPLY", PLAIN},
      {"MSG_UPLD_NEW", PLAIN}, {"MSG_LAST", PLAIN},     {"MSG_LIST", PLAIN},     {"MSG_SCAN", PLAIN},
      {"MSG_INQ", PLAIN},      {"MSG_KILL", PLAIN},     {"MSG_HURL", PLAIN},     {"MSG_FRWD", PLAIN},
      {"MSG_BOMB", PLAIN},     {"MSG_XPRT", PLAIN},     {"MSG_QUICK", PLAIN},    {"MSG_QINQ", PLAIN},
      {"MSG_RULES", PLAIN},    {"MSG_NAREA", PLAIN},    {"MSG_HELP", ARGUMENT}}},
    {0x4001, {{"", SILENT}, {"SYS_MAIL", PLAIN}, {"", SILENT}, {"", SILENT}}},
    {0x5001,
     {{"F_LOCATE", PLAIN},
      {"F_TITLES", PLAIN},
      {"F_DSPL", PLAIN},
      {"F_DNLD", PLAIN},
      {"F_UPLD", PLAIN},
      {"F_RAWDIR", PLAIN},
      {"F_ARCDIR", PLAIN},
      {"F_HURL", PLAIN},
      {"F_KILL", PLAIN},
      {"F_DNHANG", PLAIN},
      {"F_NEW", PLAIN},
      {"F_HELP", ARGUMENT},
      {"F_TEMP", PLAIN},
      {"F_LONG", PLAIN},
      {"F_ADOPT", PLAIN}}},
    {0x6001,
     {{"ED_SAVE", PLAIN},
      {"ED_ABORT", PLAIN},
      {"ED_LIST", PLAIN},
      {"ED_CHG", PLAIN},
      {"ED_INSRT", PLAIN},
      {"ED_DEL", PLAIN},
      {"ED_CONT", PLAIN},
      {"ED_TO", PLAIN},
      {"ED_FROM", PLAIN},
      {"ED_SUBJ", PLAIN},
      {"ED_ATTR", PLAIN},
      {"ED_DISK", PLAIN},
      {"ED_UUCP", PLAIN}}},
    {0x7000, {{"_PICK_section", ARGUMENT}, {"_MAKE_section", PLAIN}, {"_MY_section", PLAIN}}},
    {0x7050, {{"_SEND_message", PLAIN}}},
    {0x7060, {{"_SEE_lines", PLAIN}, {"_SEE_Chat", PLAIN}}},
    {0x8000, {{"_MY_Macro", PLAIN}, {"_MAKE_Macro", PLAIN}, {"_MAKE_MSG_Macro", PLAIN}, {"_MAKE_FILE_Macro", PLAIN}}},
};

std::map<uint16_t, Named> current_table() {
  std::map<uint16_t, Named> table;
  for (const Run& r : kCurrentRuns)
    for (size_t i = 0; i < r.names.size(); i++)
      table[uint16_t(r.first + i)] = Named{r.names[i].first, r.names[i].second, false};
  return table;
}

// The old layout: these ranges of the current table, and seven codes of its own.
std::map<uint16_t, Named> old_table() {
  const std::map<uint16_t, Named> current = current_table();
  const std::pair<uint16_t, uint16_t> ranges[] = {
      {0x1001, 0x1008}, {0x10F1, 0x10F5}, {0x1100, 0x1100}, {0x2002, 0x200B}, {0x200F, 0x2012}, {0x2050, 0x2056},
      {0x3001, 0x3014}, {0x4002, 0x4002}, {0x5001, 0x5009}, {0x6001, 0x600B}, {0x7000, 0x7000},
  };
  std::map<uint16_t, Named> table;
  for (const auto& [first, last] : ranges)
    for (unsigned code = first; code <= last; code++) table[uint16_t(code)] = current.at(uint16_t(code));
  const std::pair<uint16_t, const char*> skipped[] = {
      {0x2001, "USR_PWD"},  {0x200C, "USR_CITY"}, {0x200D, "USR_LIST"}, {0x200E, "USR_LANG"},
      {0x4001, "SYS_AREA"}, {0x4003, "SYS_EVNT"}, {0x4004, "SYS_PRIV"},
  };
  for (const auto& [code, name] : skipped) table[code] = Named{name, PLAIN, true};
  return table;
}

void put16(std::string* bytes, size_t off, uint16_t value) {
  (*bytes)[off] = char(value & 0xFF);
  (*bytes)[off + 1] = char(value >> 8);
}

// A menu file whose MAIN menu holds code 0xFFFF and CONFIG every other code
// from 0 up. Every item has privilege Normal, no lock, the prompt "X" and the
// argument "\x01X" (kind byte 1, command X); both texts lie in the entry of
// the last menu, which is empty: its items word is the bytes 1 'X' and its
// count the terminating NUL. The file is larger than 64 KiB.
std::string every_code_file(bool old) {
  const size_t header = old ? kOldMenuHeaderSize : kMenuHeaderSize;
  const size_t item_size = old ? kOldMenuItemSize : kMenuItemSize;
  const int menus = old ? 9 : 15;
  const size_t prompt = old ? 5 : 6, command = old ? 7 : 8, argument = old ? 9 : 10;
  std::string bytes(header + 0x10000 * item_size, '\0');
  put16(&bytes, 0, old ? 2 : 6);
  put16(&bytes, 2, 0);  // item_total: not consulted
  for (int k = 0; k < menus; k++) {
    size_t entry = menu_entry_at(k, old);
    if (!old) put16(&bytes, entry + 4, 0xFFFF);
  }
  const size_t texts = menu_entry_at(menus - 1, old);
  bytes[texts] = '\x01';
  bytes[texts + 1] = 'X';
  put16(&bytes, menu_entry_at(0, old), uint16_t(header));
  put16(&bytes, menu_entry_at(0, old) + 2, 1);
  put16(&bytes, menu_entry_at(1, old), uint16_t(header + item_size));
  put16(&bytes, menu_entry_at(1, old) + 2, 0xFFFF);
  for (unsigned i = 0; i < 0x10000; i++) {
    size_t at = header + i * item_size;
    bytes[at] = char(0x50);
    put16(&bytes, at + prompt, uint16_t(texts + 1));
    put16(&bytes, at + command, uint16_t(i == 0 ? 0xFFFF : i - 1));
    put16(&bytes, at + argument, uint16_t(texts));
  }
  return bytes;
}

// The line of one code, and its console message.
void expect_code(const std::map<uint16_t, Named>& table, uint16_t code, std::string* out, std::string* err) {
  auto it = table.find(code);
  if (it == table.end()) {
    char text[64];
    std::snprintf(text, sizeof text, "\n%%\n%%\t Don't recognize %x\n%%\n", unsigned(code));
    *out += text;
    std::snprintf(text, sizeof text, "Don't recognize %x\n", unsigned(code));
    *err += text;
    return;
  }
  const Named& n = it->second;
  if (n.kind == SILENT) return;
  if (n.skipped) *out += "% Skipping:";
  *out += menu_item_line(n.name, "Normal", "X");
  if (n.kind == ARGUMENT) *out += " = \x01X";
  if (n.kind == OUTSIDE) *out += "  = EXIT  X";
  *out += "\n";
}

// Where two long texts first differ, with a little of both around it.
std::string first_difference(const std::string& got, const std::string& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
  size_t from = i > 60 ? i - 60 : 0;
  return "at byte " + std::to_string(i) + "\n got: " + testing::PrintToString(got.substr(from, 160)) +
         "\nwant: " + testing::PrintToString(want.substr(from, 160));
}

// The expected lines of MAIN (code 0xFFFF) and CONFIG (every other code)
// and the console messages, and TALLOW's run on the file of every code read
// with a version-18 (current layout) or version-17 (old layout) parameter file.
struct EveryCode {
  std::string main, config, err;
  MenuRun run;
};

EveryCode run_every_code(bool old) {
  const std::map<uint16_t, Named> table = old ? old_table() : current_table();
  EveryCode e;
  expect_code(table, 0xFFFF, &e.main, &e.err);
  for (unsigned code = 0; code < 0xFFFF; code++) expect_code(table, uint16_t(code), &e.config, &e.err);
  MenuBoard board(PROGRAM_TALLOW);
  board.prm(menu_board_prm(old ? 17 : 18, 1, {std::string("ENGLISH")}));
  board.file("LANG/ENGLISH.MNU", every_code_file(old));
  e.run = board.run();
  return e;
}

TEST(MenuCodes, TablesHoldTheirCodes) {
  EXPECT_EQ(current_table().size(), 115u);  // 112 named, 3 silent
  EXPECT_EQ(old_table().size(), 84u);       // 77 shared with the current table, 7 always skipped
}

TEST(MenuCodes, EveryCodeOfTheCurrentLayout) {
  const EveryCode e = run_every_code(false);
  ASSERT_TRUE(e.run.framed);
  EXPECT_EQ(e.run.status, 0);
  const std::string expected = "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU SECTION for English\n%\n"
                               "%\n  MAIN MENU\n" + e.main + " END Menu\n%\n%\n  CONFIG MENU\n" + e.config +
                               " END Menu\n%\n%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n";
  EXPECT_TRUE(e.run.out == expected) << first_difference(e.run.out, expected);
  EXPECT_TRUE(e.run.err == e.err) << first_difference(e.run.err, e.err);
}

TEST(MenuCodes, EveryCodeOfTheOldLayout) {
  const EveryCode e = run_every_code(true);
  ASSERT_TRUE(e.run.framed);
  EXPECT_EQ(e.run.status, 0);
  const std::string& out = e.run.out;
  // Each menu's items, up to its first suggestion line.
  const std::string head = "%\n%\tGetting menus from: C:\\Lang\\English.MNU\n%\n%\n%\nMENU Section for English\n%\n"
                           "%\n  MAIN MENU\n" + e.main + "%\t_HISTORY";
  EXPECT_TRUE(out.compare(0, head.size(), head) == 0) << first_difference(out, head);
  const std::string config_head = "%\n  CONFIG MENU\n";
  size_t at = out.find(config_head);
  ASSERT_NE(at, std::string::npos);
  const std::string config_items = out.substr(at + config_head.size(), e.config.size());
  EXPECT_TRUE(config_items == e.config) << first_difference(config_items, e.config);
  EXPECT_EQ(out.compare(at + config_head.size() + e.config.size(), 10, "%\tSET_MENU"), 0);
  EXPECT_TRUE(e.run.err == e.err) << first_difference(e.run.err, e.err);
}

}  // namespace
