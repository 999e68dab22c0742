/*
 * Writes the section of an old layout menu file and adds, after a menu's own items, suggestions
 * for commands that layout lacks. The position k selects the menu's word, its entry in the file,
 * its suggestions and whether it is commented out, so kOldMenuWords, kSuggestions and
 * old_menu_skipped must follow the same order. Unlike the current section, it writes menus without
 * items too, and shows no titles. A fixed SECTION MENU, all in comments, ends it.
 */
#include "tallow/menu_section.h"

namespace {

// Words 5 and 6 are printed as they are, percent signs included.
constexpr const char* kOldMenuWords[] = {
    "MAIN", "CONFIG", "SYSOP", "MESSAGE", "FILE", "%%\t Old Echo", "%%\t Old Matrix", "WRed", "LORE",
};
// This catches a missing or extra word, but not two words that have changed places.
static_assert(sizeof kOldMenuWords / sizeof kOldMenuWords[0] == size_t(kOldMenuLayout.menu_count),
              "one word per menu");

// These are the positions of Old Echo and Old Matrix in kOldMenuWords; moving those words means
// changing the numbers here.
constexpr bool old_menu_skipped(int k) { return k == 5 || k == 6; }

// A suggestion line, or (name nullptr) a literal text.
struct Suggestion {
  const char* name;
  const char* priv;
  const char* prompt;
};
// A literal must bring its own line ends and percent signs, since put_suggestions writes it as it
// stands.
constexpr Suggestion text(const char* literal) { return Suggestion{nullptr, nullptr, literal}; }

// Commands the old layout lacks, offered as comments after a menu's items.
// CONFIG carries a whole HISTORY MENU of its own.
constexpr Suggestion kMainSuggestions[] = {
    {"_HISTORY", "Disgrace", "History"},
    {"_MY_Macro", "Disgrace", "*Macro"},
    {"_Send_message", "Disgrace", "Interlinechat"},
    {"_Send_lines", "Disgrace", "Who's online"},
};
// The first literal closes CONFIG and the second opens HISTORY, so the END line that
// write_old_menu_section puts after this list closes HISTORY instead. The literals have no percent
// sign in front and are live lines, while the named entries around them are comments.
constexpr Suggestion kConfigSuggestions[] = {
    {"SET_MENU", "Disgrace", "ReturnMenu"},
    {"SET_ASKGRAPH", "Disgrace", "Pgraphreset"},
    {"SET_KEYS", "Disgrace", "KHotkeys"},
    {"SET_GMENUS", "Disgrace", "ASCIIMenu"},
    {"SET_BLOCK", "Disgrace", "BlockChat"},
    {"SET_TIME", "Disgrace", "+ShowTime"},
    {"SET_DEF", "Disgrace", "Def.Protocol"},
    {"_MAKE_Macro", "Disgrace", "*DefaultMacro"},
    {"_MAKE_Msg_Macro", "Disgrace", "!MessageMacro"},
    {"_MAKE_File_Macro", "Disgrace", "@FileMacro"},
    text(" END Menu\n%\n%\n"),
    text("    HISTORY MENU\n"),
    {"USR_PWD", "Disgrace", "Password"},
    {"USR_ADDRESS", "Extra", "Address"},
    {"USR_BIRTHDAY", "Disgrace", "Birthday"},
    {"USR_ALIAS", "Extra", "SchangeAlias"},
    {"USR_PHONE", "Extra", "Telephone"},
    {"USR_CITY", "Disgrace", "City"},
    {"USR_LIST", "Disgrace", "UserList"},
    {"USR_LANG", "Disgrace", "Language"},
    {"USR_ANSWER", "Disgrace", "Myquestion"},
    {"USR_NAME", "Extra", "Namechange"},
    text("\t_MAIN\tTwit\t\tQuit\n"),
};
constexpr Suggestion kMessageSuggestions[] = {
    {"MSG_QUICK", "Disgrace", "Quickfind"},
    {"MSG_QINQ", "Disgrace", "Test"},
    {"MSG_RULES", "Disgrace", "VRules"},
    {"MSG_NAREA", "Disgrace", "!Nextarea"},
    {"_MY_Macro", "Disgrace", "*Macro"},
    {"MSG_HELP", "Disgrace", "?Help\t<File>"},
};
constexpr Suggestion kFileSuggestions[] = {
    {"F_NEW", "Disgrace", "NewFiles"},
    {"F_DNHANG", "Disgrace", "-Down/Hangup"},
    {"F_LONG", "Disgrace", "+LongList"},
    {"F_ADOPT", "Disgrace", "Orphans"},
    {"F_TEMP", "Disgrace", "ITempDir"},
    {"_MY_Macro", "Disgrace", "*Macro"},
    {"F_HELP", "Disgrace", "?Help <File>"},
};
// Shared by the last two positions, WRed and LORE.
constexpr Suggestion kEditorSuggestions[] = {
    {"ED_DISK", "Extra", "DiskFile"},
    {"ED_UUCP", "Extra", "UUCP"},
};

struct SuggestionList {
  const Suggestion* first;
  const Suggestion* last;
};
// The length comes from the array's type, so a suggestion can be added without changing a count.
// `last` points one past the final element.
template <size_t N>
constexpr SuggestionList list(const Suggestion (&s)[N]) {
  return SuggestionList{s, s + N};
}
// Both ends are equal, so put_suggestions writes nothing for SYSOP and the two skipped menus.
constexpr SuggestionList kNone{nullptr, nullptr};

// By old menu position.
constexpr SuggestionList kSuggestions[] = {
    list(kMainSuggestions), list(kConfigSuggestions), kNone, list(kMessageSuggestions), list(kFileSuggestions),
    kNone, kNone, list(kEditorSuggestions), list(kEditorSuggestions),
};
static_assert(sizeof kSuggestions / sizeof kSuggestions[0] == size_t(kOldMenuLayout.menu_count),
              "suggestions by menu");

void put_suggestions(const TallowContext& ctx, const SuggestionList& list) {
  for (const Suggestion* s = list.first; s != list.last; ++s) {
    if (s->name)
      put_menu_suggestion(ctx, s->name, s->priv, s->prompt);
    else
      ctx.out.put(s->prompt);
  }
}

}  // namespace

void write_old_menu_section(const TallowContext& ctx, LanguageNamesCapitalised names, const MenuFile& file,
                            int language) {
  ctx.out.put("%\n%\nMENU Section for ").put(menu_language_name(ctx, names, language)).put("\n%\n");
  for (int k = 0; k < kOldMenuLayout.menu_count; k++) {
    size_t entry_at = kMnuMenus + size_t(k) * kOldMenuLayout.entry_size;
    bool skip = old_menu_skipped(k);
    ctx.out.put("%\n  ").put(kOldMenuWords[k]).put(" MENU\n");
    write_menu_items(ctx, file, kOldMenuLayout, entry_at, skip);
    put_suggestions(ctx, kSuggestions[k]);
    // The END line of a skipped menu is commented out like its items, so that it does not close a
    // menu that was never opened.
    ctx.out.put(skip ? "% OLD END Menu\n%\n" : " END Menu\n%\n");
  }
  // The old file has no entry for this menu, so its lines are fixed text and not read from `file`.
  ctx.out.put("%\n%  SECTION MENU\n");
  ctx.out.put("%\t_MAKE_section\tDisgrace\t\"Make a Section\"\n");
  ctx.out.put("%\t_MAIN\t\tTwit\t\t\"Quit section\"\n");
  ctx.out.put("% END Menu\n%\n");
  ctx.out.put("%\nEND MENU SECTION\n%\n%\n%\n%\n\n\n");
}
