// Every command code of both menu layouts, 0x0000 to 0xFFFF: the name and
// kind each one is written with, the codes that write nothing, the codes
// the old layout always skips, and "Don't recognize" for all the others.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testkit/menu_builder.h"

namespace {

enum Kind { kPlain, kArgument, kOutside, kSilent };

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
     {{"_GOODBYE", kPlain},
      {"_STATS", kPlain},
      {"_SHOW", kArgument},
      {"_YELL", kPlain},
      {"_USERLIST", kPlain},
      {"_VERSION", kPlain},
      {"_OUTSIDE", kOutside},
      {"CHG_AREA", kPlain},
      {"_SYSOP_Message", kPlain}}},
    {0x10F1, {{"_MAIN", kPlain}, {"_CONFIG", kPlain}, {"_SYSOP", kPlain}, {"_MESSAGE", kPlain}, {"_FILE", kPlain}}},
    {0x10FA, {{"_HISTORY", kPlain}}},
    {0x1100,
     {{"_SECTION", kPlain},
      {"_CUSTOM1", kPlain},
      {"_CUSTOM2", kPlain},
      {"_CUSTOM3", kPlain},
      {"_CUSTOM4", kPlain},
      {"_CUSTOM5", kPlain},
      {"_CUSTOM6", kPlain}}},
    {0x2002,
     {{"SET_HELP", kPlain},
      {"SET_NULLS", kPlain},
      {"SET_WIDTH", kPlain},
      {"SET_LEN", kPlain},
      {"SET_TABS", kPlain},
      {"SET_MORE", kPlain},
      {"SET_VID", kPlain},
      {"SET_CLS", kPlain},
      {"SET_EDIT", kPlain},
      {"SET_IBM", kPlain},
      {"SET_DEF", kPlain}}},
    {0x200F,
     {{"SET_TALK", kPlain},
      {"SET_MENU", kPlain},
      {"SET_ASKGRAPH", kPlain},
      {"SET_KEYS", kPlain},
      {"SET_GMENUS", kPlain},
      {"SET_BLOCK", kPlain},
      {"SET_TIME", kPlain}}},
    {0x2050,
     {{"USR_PWD", kPlain},
      {"USR_ADDRESS", kPlain},
      {"USR_PHONE", kPlain},
      {"USR_CITY", kPlain},
      {"USR_LIST", kPlain},
      {"USR_LANG", kPlain},
      {"USR_ALIAS", kPlain},
      {"USR_BIRTHDAY", kPlain},
      {"USR_ANSWER", kPlain},
      {"USR_NAME", kPlain}}},
    {0x3001,
     {{"MSG_FORWARD", kPlain},  {"MSG_PRIOR", kPlain},    {"MSG_PARENT", kPlain},   {"MSG_CHILD", kPlain},
      {"MSG_NEXT", kPlain},     {"MSG_NONSTOP", kPlain},  {"MSG_EDIT_NEW", kPlain}, {"MSG_EDIT_REPLY", kPlain},
      {"MSG_UPLD_NEW", kPlain}, {"MSG_LAST", kPlain},     {"MSG_LIST", kPlain},     {"MSG_SCAN", kPlain},
      {"MSG_INQ", kPlain},      {"MSG_KILL", kPlain},     {"MSG_HURL", kPlain},     {"MSG_FRWD", kPlain},
      {"MSG_BOMB", kPlain},     {"MSG_XPRT", kPlain},     {"MSG_QUICK", kPlain},    {"MSG_QINQ", kPlain},
      {"MSG_RULES", kPlain},    {"MSG_NAREA", kPlain},    {"MSG_HELP", kArgument}}},
    {0x4001, {{"", kSilent}, {"SYS_MAIL", kPlain}, {"", kSilent}, {"", kSilent}}},
    {0x5001,
     {{"F_LOCATE", kPlain},
      {"F_TITLES", kPlain},
      {"F_DSPL", kPlain},
      {"F_DNLD", kPlain},
      {"F_UPLD", kPlain},
      {"F_RAWDIR", kPlain},
      {"F_ARCDIR", kPlain},
      {"F_HURL", kPlain},
      {"F_KILL", kPlain},
      {"F_DNHANG", kPlain},
      {"F_NEW", kPlain},
      {"F_HELP", kArgument},
      {"F_TEMP", kPlain},
      {"F_LONG", kPlain},
      {"F_ADOPT", kPlain}}},
    {0x6001,
     {{"ED_SAVE", kPlain},
      {"ED_ABORT", kPlain},
      {"ED_LIST", kPlain},
      {"ED_CHG", kPlain},
      {"ED_INSRT", kPlain},
      {"ED_DEL", kPlain},
      {"ED_CONT", kPlain},
      {"ED_TO", kPlain},
      {"ED_FROM", kPlain},
      {"ED_SUBJ", kPlain},
      {"ED_ATTR", kPlain},
      {"ED_DISK", kPlain},
      {"ED_UUCP", kPlain}}},
    {0x7000, {{"_PICK_section", kArgument}, {"_MAKE_section", kPlain}, {"_MY_section", kPlain}}},
    {0x7050, {{"_SEND_message", kPlain}}},
    {0x7060, {{"_SEE_lines", kPlain}, {"_SEE_Chat", kPlain}}},
    {0x8000, {{"_MY_Macro", kPlain}, {"_MAKE_Macro", kPlain}, {"_MAKE_MSG_Macro", kPlain}, {"_MAKE_FILE_Macro", kPlain}}},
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
  for (const auto& [code, name] : skipped) table[code] = Named{name, kPlain, true};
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
  if (n.kind == kSilent) return;
  if (n.skipped) *out += "% Skipping:";
  *out += menu_item_line(n.name, "Normal", "X");
  if (n.kind == kArgument) *out += " = \x01X";
  if (n.kind == kOutside) *out += "  = EXIT  X";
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
