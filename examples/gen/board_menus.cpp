// The sample board's menu files: one current-layout file per language, the
// same menus with the prompts in the language.
#include <iterator>

#include "examples/gen/board.h"
#include "tests/support/files.h"
#include "tests/support/menu_builder.h"

namespace {

constexpr uint8_t kTwit = 0x10, kDisgrace = 0x30, kNormal = 0x50, kSysop = 0xD0;
constexpr uint32_t kKeyS = uint32_t(1) << 18;  // the sysop's key

enum Menu { MAIN = 0, CONFIG = 1, SYSOP = 2, MESSAGE = 3, FILE_MENU = 4, EDITOR = 6 };

struct Entry {
  Menu menu;
  uint16_t command;
  uint8_t priv;
  uint32_t lock;
  const char* prompt[2];   // by language
  const char* argument;    // nullptr: none; outside commands start with their kind byte
};

constexpr Entry kEntries[] = {
    {MAIN, 0x10F4, kDisgrace, 0, {"Messages", "Messages"}, nullptr},
    {MAIN, 0x10F5, kDisgrace, 0, {"Files", "Fichiers"}, nullptr},
    {MAIN, 0x10F2, kDisgrace, 0, {"Config", "Configuration"}, nullptr},
    {MAIN, 0x1003, kNormal, 0, {"Bulletins", "Bulletins"}, "C:\\MISC\\BULLETIN"},
    {MAIN, 0x1007, kNormal, 0, {"Door games", "Jeux"}, "\x03" "C:\\DOORS\\TRIVIA.BAT"},
    {MAIN, 0x1005, kNormal, 0, {"Userlist", "Utilisateurs"}, nullptr},
    {MAIN, 0x1004, kNormal, 0, {"Yell", "Appel"}, nullptr},
    {MAIN, 0x1006, kTwit, 0, {"Version", "Version"}, nullptr},
    {MAIN, 0x10F3, kSysop, kKeyS, {"#Sysop", "#Sysop"}, nullptr},
    {MAIN, 0x1001, kTwit, 0, {"Goodbye", "Au revoir"}, nullptr},

    {CONFIG, 0x2002, kDisgrace, 0, {"Help level", "Niveau d'aide"}, nullptr},
    {CONFIG, 0x2004, kDisgrace, 0, {"Width", "Largeur"}, nullptr},
    {CONFIG, 0x2005, kDisgrace, 0, {"Length", "Hauteur"}, nullptr},
    {CONFIG, 0x2007, kDisgrace, 0, {"More prompt", "Pause"}, nullptr},
    {CONFIG, 0x200A, kNormal, 0, {"Editor", "Editeur"}, nullptr},
    {CONFIG, 0x200C, kNormal, 0, {"Def.Protocol", "Protocole"}, nullptr},
    {CONFIG, 0x2050, kDisgrace, 0, {"Password", "Mot de passe"}, nullptr},
    {CONFIG, 0x2053, kDisgrace, 0, {"City", "Ville"}, nullptr},
    {CONFIG, 0x2055, kDisgrace, 0, {"Language", "Langue"}, nullptr},
    {CONFIG, 0x10F1, kTwit, 0, {"Quit", "Quitter"}, nullptr},

    {SYSOP, 0x1007, kSysop, kKeyS, {"DOS shell", "Shell DOS"}, "\x04" "COMMAND.COM"},
    {SYSOP, 0x1007, kSysop, kKeyS, {"Pack mail", "Compacter"}, "\x05" "C:\\BIN\\PACK.BAT"},
    {SYSOP, 0x4002, kSysop, 0, {"Mail", "Courrier"}, nullptr},
    {SYSOP, 0x1009, kSysop, 0, {"Message to all", "Message a tous"}, nullptr},
    {SYSOP, 0x10F1, kTwit, 0, {"Quit", "Quitter"}, nullptr},

    {MESSAGE, 0x3005, kDisgrace, 0, {"Next", "Suivant"}, nullptr},
    {MESSAGE, 0x3002, kDisgrace, 0, {"Prior", "Precedent"}, nullptr},
    {MESSAGE, 0x3007, kNormal, 0, {"Enter message", "Ecrire"}, nullptr},
    {MESSAGE, 0x3008, kNormal, 0, {"Reply", "Repondre"}, nullptr},
    {MESSAGE, 0x300C, kDisgrace, 0, {"Scan", "Survol"}, nullptr},
    {MESSAGE, 0x300B, kDisgrace, 0, {"List", "Liste"}, nullptr},
    {MESSAGE, 0x1008, kDisgrace, 0, {"Area change", "Changer de zone"}, nullptr},
    {MESSAGE, 0x300E, kNormal, 0, {"Kill", "Effacer"}, nullptr},
    {MESSAGE, 0x3017, kDisgrace, 0, {"?Help", "?Aide"}, "C:\\MISC\\MSGHELP"},
    {MESSAGE, 0x10F1, kTwit, 0, {"Main", "Principal"}, nullptr},

    {FILE_MENU, 0x5001, kDisgrace, 0, {"Locate", "Chercher"}, nullptr},
    {FILE_MENU, 0x5002, kDisgrace, 0, {"Titles", "Titres"}, nullptr},
    {FILE_MENU, 0x5004, kNormal, 0, {"Download", "Telecharger"}, nullptr},
    {FILE_MENU, 0x5005, kNormal, 0, {"Upload", "Envoyer"}, nullptr},
    {FILE_MENU, 0x500B, kDisgrace, 0, {"NewFiles", "Nouveautes"}, nullptr},
    {FILE_MENU, 0x1008, kDisgrace, 0, {"Area change", "Changer de zone"}, nullptr},
    {FILE_MENU, 0x5009, kSysop, kKeyS, {"Kill", "Effacer"}, nullptr},
    {FILE_MENU, 0x500C, kDisgrace, 0, {"?Help", "?Aide"}, "C:\\MISC\\FILEHELP"},
    {FILE_MENU, 0x10F1, kTwit, 0, {"Main", "Principal"}, nullptr},

    {EDITOR, 0x6001, kDisgrace, 0, {"Save", "Sauver"}, nullptr},
    {EDITOR, 0x6002, kDisgrace, 0, {"Abort", "Abandonner"}, nullptr},
    {EDITOR, 0x6003, kDisgrace, 0, {"List", "Lister"}, nullptr},
    {EDITOR, 0x6004, kDisgrace, 0, {"Change", "Modifier"}, nullptr},
    {EDITOR, 0x6005, kDisgrace, 0, {"Insert", "Inserer"}, nullptr},
    {EDITOR, 0x6006, kDisgrace, 0, {"Delete", "Supprimer"}, nullptr},
    {EDITOR, 0x6007, kDisgrace, 0, {"Continue", "Continuer"}, nullptr},
};

struct Titles {
  Menu menu;
  const char* title[2];
};
constexpr Titles kTitles[] = {
    {MAIN, {"Main Menu", "Menu principal"}},
    {MESSAGE, {"Message Menu", "Menu des messages"}},
    {FILE_MENU, {"File Menu", "Menu des fichiers"}},
};

std::string menu_file_for(int language) {
  std::vector<MenuSpec> menus(15);
  for (const Titles& t : kTitles) menus[t.menu].title = t.title[language];
  for (const Entry& e : kEntries) {
    MenuItemSpec item;
    item.command = e.command;
    item.priv = e.priv;
    item.lock = e.lock;
    item.prompt = e.prompt[language];
    if (e.argument) item.argument = e.argument;
    menus[e.menu].items.push_back(item);
  }
  return build_menu_file(menus);
}

}  // namespace

bool board_add_menus(const std::string& dir) {
  static_assert(std::size(kBoardLanguages) == 2, "one prompt column per language");
  for (int i = 0; i < 2; i++)
    write_file(dir + "/LANG/" + kBoardLanguages[i] + ".MNU", menu_file_for(i));
  return true;
}
