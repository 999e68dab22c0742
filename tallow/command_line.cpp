/*
 * Turns the arguments into switches and one file name, and copies out the help file.
 * scan_arguments stops at the first argument it cannot accept, complains and calls show_help, so
 * switches set by earlier arguments stay set when it returns -1.
 */
#include "tallow/command_line.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"

namespace {

constexpr const char* kHelpFile = "BRAMBLE.HLP";
constexpr size_t kHelpPiece = 80;  // the help file is copied in pieces of this size

// Changes ASCII letters only; other bytes, such as accented letters, stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The character at i, or NUL past the end.
char char_at(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

int show_help(const char* argv0, const char* help_from_bin, FILE* to) {
  std::string dir = dos_dir_part(program_path(argv0));
  std::string name = upper(dir + kHelpFile);
  DosFile help(dos_fopen(name, "rb"));
  if (!help) help.reset(dos_fopen(upper(dir + help_from_bin + kHelpFile), "rb"));
  if (!help) {
    std::fprintf(stderr, "\n\aERROR: Can't find help file...`%s'\n", name.c_str());
    return -1;
  }
  char piece[kHelpPiece + 1];
  while (std::fgets(piece, sizeof piece, help.get())) {
    // A CR before the LF belongs to the line end, also when the piece ends
    // between the two.
    size_t n = std::strlen(piece);
    if (n >= 2 && piece[n - 2] == '\r' && piece[n - 1] == '\n') {
      piece[n - 2] = '\n';
      piece[n - 1] = '\0';
    } else if (n >= 1 && piece[n - 1] == '\r') {
      // A line of 79 characters before CR LF fills the 80-byte piece with the CR last. The LF is
      // fetched here so that the two become one newline; any other character goes back for the
      // next fgets.
      int next = std::fgetc(help.get());
      if (next == '\n')
        piece[n - 1] = '\n';
      else if (next != EOF)
        std::ungetc(next, help.get());
    }
    std::fputs(piece, to);
  }
  return 1;
}

int scan_arguments(int argc, char** argv, const char* help_from_bin, TallowOptions* opt, std::string* file,
                   bool* have_file) {
  for (int i = 1; i < argc; i++) {
    std::string arg = upper(argv[i]);
    // An empty argument has NUL as arg[0], so it is taken as the file name.
    if (arg[0] != '-' && arg[0] != '/') {
      if (*have_file) {
        std::fputs("\r\nToo many files specified\r\n", stderr);
        show_help(argv[0], help_from_bin, stderr);
        return -1;
      }
      *file = arg;
      *have_file = true;
      continue;
    }
    // Nothing after the deciding letter is looked at: "-NOMENUS" has 'M' at index 3 and means the
    // same as "-NOM".
    bool no = char_at(arg, 1) == 'N' && char_at(arg, 2) == 'O';
    char which = char_at(arg, 3);
    if (char_at(arg, 1) == 'V')
      opt->full_listing = true;
    else if (no && which == 'M')
      opt->no_menus = true;
    else if (no && which == 'S')
      opt->no_areas = true;
    else if (no && which == 'E')
      opt->noe_switch = true;
    else if (no && which == 'U')
      opt->nou_switch = true;
    else {
      std::fprintf(stderr, "\n\aUnknown command line option (%s)\n", arg.c_str());
      show_help(argv[0], help_from_bin, stderr);
      return -1;
    }
  }
  return 1;
}
