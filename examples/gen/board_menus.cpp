// The sample board's menu files: one current-layout file per language, the
// same menus with the prompts in the language.
#include <iterator>

#include "examples/gen/board.h"
#include "testkit/files.h"
#include "testkit/menu_builder.h"

namespace {

// Turns a table of titles and a table of items into one menu file per language. menu_file_for goes
// through both with a language number that picks the text column, while commands, privileges,
// locks and arguments come from the same row, so the files differ in wording alone.
// board_add_menus calls it for each language and names the result after kBoardLanguages. Rows of
// one menu become its items in table order.
constexpr uint8_t kTwit = 0x10, kDisgrace = 0x30, kNormal = 0x50, kSysop = 0xD0;
constexpr uint32_t kKeyS = uint32_t(1) << 18;  // the sysop's key

// The values index the vector in menu_file_for, so each must stay below its 15 slots. No menu here
// has the value 5, and that slot keeps its default content.
enum Menu { kMainMenu = 0, kConfigMenu = 1, kSysopMenu = 2, kMessageMenu = 3, kFileMenu = 4, kEditorMenu = 6 };

// An item with its wording in both languages. Privilege and lock are set separately: in the sysop
// menu, Mail asks for kSysop with no lock, while DOS shell has kKeyS as well.
struct Entry {
  Menu menu;
  uint16_t command;
  uint8_t priv;
  uint32_t lock;
  const char* prompt[2];   // by language
  // The kind byte is a string literal of its own because a hex escape takes in every hex digit
  // after it: "\x03C:" would start with the single byte 0x3C instead of 3 followed by the letter
  // C.
  const char* argument;    // nullptr: none; outside commands start with their kind byte
};

// The menu field, not the grouping, decides where a row goes. A command may occur more than once:
// 0x1007 is used three times with different arguments, and 0x10F1 closes four of the menus at
// kTwit, the lowest privilege in the table.
constexpr Entry kEntries[] = {
    {kMainMenu, 0x10F4, kDisgrace, 0, {"Messages", "Messages"}, nullptr},
    {kMainMenu, 0x10F5, kDisgrace, 0, {"Files", "Fichiers"}, nullptr},
    {kMainMenu, 0x10F2, kDisgrace, 0, {"Config", "Configuration"}, nullptr},
    {kMainMenu, 0x1003, kNormal, 0, {"Bulletins", "Bulletins"}, "C:\\MISC\\BULLETIN"},
    {kMainMenu, 0x1007, kNormal, 0, {"Door games", "Jeux"}, "\x03" "C:\\DOORS\\TRIVIA.BAT"},
    {kMainMenu, 0x1005, kNormal, 0, {"Userlist", "Utilisateurs"}, nullptr},
    {kMainMenu, 0x1004, kNormal, 0, {"Yell", "Appel"}, nullptr},
    {kMainMenu, 0x1006, kTwit, 0, {"Version", "Version"}, nullptr},
    {kMainMenu, 0x10F3, kSysop, kKeyS, {"#Sysop", "#Sysop"}, nullptr},
    {kMainMenu, 0x1001, kTwit, 0, {"Goodbye", "Au revoir"}, nullptr},

    {kConfigMenu, 0x2002, kDisgrace, 0, {"Help level", "Niveau d'aide"}, nullptr},
    {kConfigMenu, 0x2004, kDisgrace, 0, {"Width", "Largeur"}, nullptr},
    {kConfigMenu, 0x2005, kDisgrace, 0, {"Length", "Hauteur"}, nullptr},
    {kConfigMenu, 0x2007, kDisgrace, 0, {"More prompt", "Pause"}, nullptr},
    {kConfigMenu, 0x200A, kNormal, 0, {"Editor", "Editeur"}, nullptr},
    {kConfigMenu, 0x200C, kNormal, 0, {"Def.Protocol", "Protocole"}, nullptr},
    {kConfigMenu, 0x2050, kDisgrace, 0, {"Password", "Mot de passe"}, nullptr},
    {kConfigMenu, 0x2053, kDisgrace, 0, {"City", "Ville"}, nullptr},
    {kConfigMenu, 0x2055, kDisgrace, 0, {"Language", "Langue"}, nullptr},
    {kConfigMenu, 0x10F1, kTwit, 0, {"Quit", "Quitter"}, nullptr},

    {kSysopMenu, 0x1007, kSysop, kKeyS, {"DOS shell", "Shell DOS"}, "\x04" "COMMAND.COM"},
    {kSysopMenu, 0x1007, kSysop, kKeyS, {"Pack mail", "Compacter"}, "\x05" "C:\\BIN\\PACK.BAT"},
    {kSysopMenu, 0x4002, kSysop, 0, {"Mail", "Courrier"}, nullptr},
    {kSysopMenu, 0x1009, kSysop, 0, {"Message to all", "Message a tous"}, nullptr},
    {kSysopMenu, 0x10F1, kTwit, 0, {"Quit", "Quitter"}, nullptr},

    {kMessageMenu, 0x3005, kDisgrace, 0, {"Next", "Suivant"}, nullptr},
    {kMessageMenu, 0x3002, kDisgrace, 0, {"Prior", "Precedent"}, nullptr},
    {kMessageMenu, 0x3007, kNormal, 0, {"Enter message", "Ecrire"}, nullptr},
    {kMessageMenu, 0x3008, kNormal, 0, {"Reply", "Repondre"}, nullptr},
    {kMessageMenu, 0x300C, kDisgrace, 0, {"Scan", "Survol"}, nullptr},
    {kMessageMenu, 0x300B, kDisgrace, 0, {"List", "Liste"}, nullptr},
    {kMessageMenu, 0x1008, kDisgrace, 0, {"Area change", "Changer de zone"}, nullptr},
    {kMessageMenu, 0x300E, kNormal, 0, {"Kill", "Effacer"}, nullptr},
    {kMessageMenu, 0x3017, kDisgrace, 0, {"?Help", "?Aide"}, "C:\\MISC\\MSGHELP"},
    {kMessageMenu, 0x10F1, kTwit, 0, {"Main", "Principal"}, nullptr},

    {kFileMenu, 0x5001, kDisgrace, 0, {"Locate", "Chercher"}, nullptr},
    {kFileMenu, 0x5002, kDisgrace, 0, {"Titles", "Titres"}, nullptr},
    {kFileMenu, 0x5004, kNormal, 0, {"Download", "Telecharger"}, nullptr},
    {kFileMenu, 0x5005, kNormal, 0, {"Upload", "Envoyer"}, nullptr},
    {kFileMenu, 0x500B, kDisgrace, 0, {"NewFiles", "Nouveautes"}, nullptr},
    {kFileMenu, 0x1008, kDisgrace, 0, {"Area change", "Changer de zone"}, nullptr},
    {kFileMenu, 0x5009, kSysop, kKeyS, {"Kill", "Effacer"}, nullptr},
    {kFileMenu, 0x500C, kDisgrace, 0, {"?Help", "?Aide"}, "C:\\MISC\\FILEHELP"},
    {kFileMenu, 0x10F1, kTwit, 0, {"Main", "Principal"}, nullptr},

    {kEditorMenu, 0x6001, kDisgrace, 0, {"Save", "Sauver"}, nullptr},
    {kEditorMenu, 0x6002, kDisgrace, 0, {"Abort", "Abandonner"}, nullptr},
    {kEditorMenu, 0x6003, kDisgrace, 0, {"List", "Lister"}, nullptr},
    {kEditorMenu, 0x6004, kDisgrace, 0, {"Change", "Modifier"}, nullptr},
    {kEditorMenu, 0x6005, kDisgrace, 0, {"Insert", "Inserer"}, nullptr},
    {kEditorMenu, 0x6006, kDisgrace, 0, {"Delete", "Supprimer"}, nullptr},
    {kEditorMenu, 0x6007, kDisgrace, 0, {"Continue", "Continuer"}, nullptr},
};

// Only menus with a row here get a title; the config, sysop and editor menus keep the default of
// MenuSpec.
struct Titles {
  Menu menu;
  const char* title[2];
};
constexpr Titles kTitles[] = {
    {kMainMenu, {"Main Menu", "Menu principal"}},
    {kMessageMenu, {"Message Menu", "Menu des messages"}},
    {kFileMenu, {"File Menu", "Menu des fichiers"}},
};

std::string menu_file_for(int language) {
  // All slots exist before the loops run, so rows can be placed by index in whatever order the
  // tables list them.
  std::vector<MenuSpec> menus(15);
  // With language 1, the first row puts "Menu principal" in slot 0.
  for (const Titles& t : kTitles) menus[t.menu].title = t.title[language];
  for (const Entry& e : kEntries) {
    MenuItemSpec item;
    item.command = e.command;
    item.priv = e.priv;
    item.lock = e.lock;
    item.prompt = e.prompt[language];
    // Without an argument the item keeps its default, and the null pointer is never passed on.
    if (e.argument) item.argument = e.argument;
    menus[e.menu].items.push_back(item);
  }
  return build_menu_file(menus);
}

}  // namespace

bool board_add_menus(const std::string& dir) {
  // Stops the build if a language is added or removed in board.h alone. A third one would also
  // need a column in Entry and Titles, text in each row, and a higher limit in the loop below,
  // which ends at 2.
  static_assert(std::size(kBoardLanguages) == 2, "one prompt column per language");
  for (int i = 0; i < 2; i++)
    write_file(dir + "/LANG/" + kBoardLanguages[i] + ".MNU", menu_file_for(i));
  return true;
}
