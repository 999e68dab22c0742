/*
 * Translates the numeric command codes of menus into their control-text names and kinds, for both
 * the current and the old menu layout. The current layout is a full table. The old one is
 * described as ranges of codes shared with that table plus a short list of its own, so a shared
 * name is stored once. Lookups scan these constant tables and return a pointer to an entry, or
 * nullptr for an unknown code. Compile-time counts stop the build when the tables and the expected
 * sizes no longer agree.
 */
#include "tallow/menu_codes.h"

#include <cstddef>
#include <iterator>

namespace {

// Builds an ordinary entry, plain unless a kind is given. The third member stays false here; it is
// true just for the old codes in kOldSkipped.
constexpr MenuCommand named(uint16_t code, const char* name, MenuKind kind = kMenuPlain) {
  return MenuCommand{code, kind, false, name};
}

// Current layout, in code order.
constexpr MenuCommand kCommands[] = {
    named(0x1001, "_GOODBYE"), named(0x1002, "_STATS"), named(0x1003, "_SHOW", kMenuArgument),
    named(0x1004, "_YELL"), named(0x1005, "_USERLIST"), named(0x1006, "_VERSION"),
    named(0x1007, "_OUTSIDE", kMenuOutside), named(0x1008, "CHG_AREA"), named(0x1009, "_SYSOP_Message"),

    named(0x10F1, "_MAIN"), named(0x10F2, "_CONFIG"), named(0x10F3, "_SYSOP"), named(0x10F4, "_MESSAGE"),
    named(0x10F5, "_FILE"), named(0x10FA, "_HISTORY"),

    named(0x1100, "_SECTION"), named(0x1101, "_CUSTOM1"), named(0x1102, "_CUSTOM2"), named(0x1103, "_CUSTOM3"),
    named(0x1104, "_CUSTOM4"), named(0x1105, "_CUSTOM5"), named(0x1106, "_CUSTOM6"),

    named(0x2002, "SET_HELP"), named(0x2003, "SET_NULLS"), named(0x2004, "SET_WIDTH"), named(0x2005, "SET_LEN"),
    named(0x2006, "SET_TABS"), named(0x2007, "SET_MORE"), named(0x2008, "SET_VID"), named(0x2009, "SET_CLS"),
    named(0x200A, "SET_EDIT"), named(0x200B, "SET_IBM"), named(0x200C, "SET_DEF"),

    named(0x200F, "SET_TALK"), named(0x2010, "SET_MENU"), named(0x2011, "SET_ASKGRAPH"), named(0x2012, "SET_KEYS"),
    named(0x2013, "SET_GMENUS"), named(0x2014, "SET_BLOCK"), named(0x2015, "SET_TIME"),

    named(0x2050, "USR_PWD"), named(0x2051, "USR_ADDRESS"), named(0x2052, "USR_PHONE"), named(0x2053, "USR_CITY"),
    named(0x2054, "USR_LIST"), named(0x2055, "USR_LANG"), named(0x2056, "USR_ALIAS"),
    named(0x2057, "USR_BIRTHDAY"), named(0x2058, "USR_ANSWER"), named(0x2059, "USR_NAME"),

    named(0x3001, "MSG_FORWARD"), named(0x3002, "MSG_PRIOR"), named(0x3003, "MSG_PARENT"),
    named(0x3004, "MSG_CHILD"), named(0x3005, "MSG_NEXT"), named(0x3006, "MSG_NONSTOP"),
    named(0x3007, "MSG_EDIT_NEW"), named(0x3008, "MSG_EDIT_REPLY"), named(0x3009, "MSG_UPLD_NEW"),
    named(0x300A, "MSG_LAST"), named(0x300B, "MSG_LIST"), named(0x300C, "MSG_SCAN"), named(0x300D, "MSG_INQ"),
    named(0x300E, "MSG_KILL"), named(0x300F, "MSG_HURL"), named(0x3010, "MSG_FRWD"), named(0x3011, "MSG_BOMB"),
    named(0x3012, "MSG_XPRT"), named(0x3013, "MSG_QUICK"), named(0x3014, "MSG_QINQ"),
    named(0x3015, "MSG_RULES"), named(0x3016, "MSG_NAREA"), named(0x3017, "MSG_HELP", kMenuArgument),

    MenuCommand{0x4001, kMenuSilent, false, "SYS_AREA"}, named(0x4002, "SYS_MAIL"),
    MenuCommand{0x4003, kMenuSilent, false, "SYS_EVNT"}, MenuCommand{0x4004, kMenuSilent, false, "SYS_PRIV"},

    named(0x5001, "F_LOCATE"), named(0x5002, "F_TITLES"), named(0x5003, "F_DSPL"), named(0x5004, "F_DNLD"),
    named(0x5005, "F_UPLD"), named(0x5006, "F_RAWDIR"), named(0x5007, "F_ARCDIR"), named(0x5008, "F_HURL"),
    named(0x5009, "F_KILL"), named(0x500A, "F_DNHANG"), named(0x500B, "F_NEW"),
    named(0x500C, "F_HELP", kMenuArgument), named(0x500D, "F_TEMP"), named(0x500E, "F_LONG"),
    named(0x500F, "F_ADOPT"),

    named(0x6001, "ED_SAVE"), named(0x6002, "ED_ABORT"), named(0x6003, "ED_LIST"), named(0x6004, "ED_CHG"),
    named(0x6005, "ED_INSRT"), named(0x6006, "ED_DEL"), named(0x6007, "ED_CONT"), named(0x6008, "ED_TO"),
    named(0x6009, "ED_FROM"), named(0x600A, "ED_SUBJ"), named(0x600B, "ED_ATTR"), named(0x600C, "ED_DISK"),
    named(0x600D, "ED_UUCP"),

    named(0x7000, "_PICK_section", kMenuArgument), named(0x7001, "_MAKE_section"), named(0x7002, "_MY_section"),
    named(0x7050, "_SEND_message"), named(0x7060, "_SEE_lines"), named(0x7061, "_SEE_Chat"),

    named(0x8000, "_MY_Macro"), named(0x8001, "_MAKE_Macro"), named(0x8002, "_MAKE_MSG_Macro"),
    named(0x8003, "_MAKE_FILE_Macro"),
};

// Counts the silent entries, or all the others when `silent` is false. The comparison adds 1 or 0
// for each row, so the two counts together make up the table.
constexpr size_t count_kind(bool silent) {
  size_t n = 0;
  for (const MenuCommand& c : kCommands) n += (c.kind == kMenuSilent) == silent;
  return n;
}
// 112 and 3 add up to the 115 rows. Adding or removing a row, or changing one to or from silent,
// means changing these numbers too.
static_assert(count_kind(false) == 112 && count_kind(true) == 3, "current command table");

// The old layout knows a subset of the current codes, under the same names
// and kinds...
struct CodeRange {
  // Both ends belong to the range, so {0x1100, 0x1100} is a single code.
  uint16_t first, last;
};
// Every code inside a range must have a row in kCommands. Codes that mean something else in the
// old layout stay out: 0x200C to 0x200E lie between two ranges and are handled by kOldSkipped.
constexpr CodeRange kOldRanges[] = {
    {0x1001, 0x1008}, {0x10F1, 0x10F5}, {0x1100, 0x1100}, {0x2002, 0x200B}, {0x200F, 0x2012}, {0x2050, 0x2056},
    {0x3001, 0x3014}, {0x4002, 0x4002}, {0x5001, 0x5009}, {0x6001, 0x600B}, {0x7000, 0x7000},
};

// ...and seven codes of its own that the current board no longer has.
constexpr MenuCommand kOldSkipped[] = {
    {0x2001, kMenuPlain, true, "USR_PWD"},  {0x200C, kMenuPlain, true, "USR_CITY"},
    {0x200D, kMenuPlain, true, "USR_LIST"}, {0x200E, kMenuPlain, true, "USR_LANG"},
    {0x4001, kMenuPlain, true, "SYS_AREA"}, {0x4003, kMenuPlain, true, "SYS_EVNT"},
    {0x4004, kMenuPlain, true, "SYS_PRIV"},
};

// Searches from `first` up to but not including `last`, and the first match wins. It is constexpr
// so that the check below can run it at compile time.
constexpr const MenuCommand* find_in(const MenuCommand* first, const MenuCommand* last, uint16_t code) {
  for (; first != last; ++first)
    if (first->code == code) return first;
  return nullptr;
}

// Looks up each code of each old range in the current table and counts those found.
constexpr size_t count_old_named() {
  size_t n = 0;
  // The inner counter is wider than 16 bits, so it can step past r.last even if a range ended at
  // 0xFFFF; a uint16_t would wrap to 0 and loop on.
  for (const CodeRange& r : kOldRanges)
    for (unsigned code = r.first; code <= r.last; ++code)
      n += find_in(std::begin(kCommands), std::end(kCommands), uint16_t(code)) != nullptr;
  return n;
}
// The range lengths add up to 77 (8+5+1+10+4+7+20+1+9+11+1). A range code without a current row
// would lower the count and stop the build; a changed range needs a new number here.
static_assert(count_old_named() == 77, "every old code is named in the current table");

}  // namespace

// The entry belongs to the constant table, so the pointer stays valid for the whole run and must
// not be freed.
const MenuCommand* find_menu_command(uint16_t code) {
  return find_in(std::begin(kCommands), std::end(kCommands), code);
}

// Old codes must be looked up here and not in the current table, as the same number can differ:
// 0x200C is USR_CITY in the old layout but SET_DEF in the current one.
const MenuCommand* find_old_menu_command(uint16_t code) {
  if (const MenuCommand* c = find_in(std::begin(kOldSkipped), std::end(kOldSkipped), code)) return c;
  // The range test keeps out newer codes. 0x2008 falls in a range and gives SET_VID; 0x1009 falls
  // in none and gives nullptr, although the current table names it.
  for (const CodeRange& r : kOldRanges)
    if (code >= r.first && code <= r.last) return find_menu_command(code);
  return nullptr;
}

// Kinds 5 and 6 have a word in the current layout only. They give nullptr for the old one, as an
// unlisted kind such as 2 does for both, so the caller must test the result before printing it.
const char* outside_kind_word(uint8_t kind, bool old_layout) {
  switch (kind) {
    case 1: return "EXIT";
    case 3: return "RUN";
    case 4: return "DOS";
    case 5: return old_layout ? nullptr : "SRUN";
    case 6: return old_layout ? nullptr : "SDOS";
    default: return nullptr;
  }
}
