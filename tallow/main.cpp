// TALLOW: writes the board's configuration, read from its parameter file,
// area files, area name indexes and menu files, as control text on standard
// output. Banner, progress, errors and help go to standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CBT/cbtree.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"
#include "tallow/areas.h"
#include "tallow/ctl_writer.h"
#include "tallow/menus.h"
#include "tallow/sections.h"
#include "tallow/tallow.h"

bool full_listing = false;
bool show_progress = false;
bool no_areas = false;
bool no_menus = false;
bool noe_switch = false;
bool nou_switch = false;
Prm prm;
Tree* name_index = nullptr;
char prm_path[PRM_PATH_SIZE] = "";

namespace {

constexpr const char* HELP_FILE = "BRAMBLE.HLP";
constexpr size_t HELP_PIECE = 80;  // the help file is copied in pieces of this size

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Where an installed TALLOW keeps its help file, relative to the directory
// of the binary (the build sets it from the install layout).
#ifndef WREN_HELP_FROM_BIN
#define WREN_HELP_FROM_BIN "../share/wrenutil/"
#endif

// The help text: BRAMBLE.HLP beside the running program, else in the
// installed data directory, copied to standard error. Always ends the run
// with 1.
[[noreturn]] void show_help(const char* argv0) {
  std::string dir = dos_dir_part(program_path(argv0));
  std::string name = upper(dir + HELP_FILE);
  DosFile help(dos_fopen(name, "rb"));
  if (!help) help.reset(dos_fopen(upper(dir + WREN_HELP_FROM_BIN + HELP_FILE), "rb"));
  if (!help) {
    std::fprintf(stderr, "\n\aERROR: Can't find help file...`%s'\n", name.c_str());
    std::exit(1);
  }
  char piece[HELP_PIECE + 1];
  while (std::fgets(piece, sizeof piece, help.get())) {
    // A CR before the LF belongs to the line end, also when the piece ends
    // between the two.
    size_t n = std::strlen(piece);
    if (n >= 2 && piece[n - 2] == '\r' && piece[n - 1] == '\n') {
      piece[n - 2] = '\n';
      piece[n - 1] = '\0';
    } else if (n >= 1 && piece[n - 1] == '\r') {
      int next = std::fgetc(help.get());
      if (next == '\n')
        piece[n - 1] = '\n';
      else if (next != EOF)
        std::ungetc(next, help.get());
    }
    std::fputs(piece, stderr);
  }
  std::exit(1);
}

// The character at i, or NUL past the end.
char char_at(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Scans the command line; the file argument goes to *file. Returns only when
// every argument was understood.
void scan_arguments(int argc, char** argv, std::string* file, bool* have_file) {
  for (int i = 1; i < argc; i++) {
    std::string arg = upper(argv[i]);
    if (arg[0] != '-' && arg[0] != '/') {
      if (*have_file) {
        std::fputs("\r\nToo many files specified\r\n", stderr);
        show_help(argv[0]);
      }
      *file = arg;
      *have_file = true;
      continue;
    }
    bool no = char_at(arg, 1) == 'N' && char_at(arg, 2) == 'O';
    char which = char_at(arg, 3);
    if (char_at(arg, 1) == 'V')
      full_listing = true;
    else if (no && which == 'M')
      no_menus = true;
    else if (no && which == 'S')
      no_areas = true;
    else if (no && which == 'E')
      noe_switch = true;
    else if (no && which == 'U')
      nou_switch = true;
    else {
      std::fprintf(stderr, "\n\aUnknown command line option (%s)\n", arg.c_str());
      show_help(argv[0]);
    }
  }
}

[[noreturn]] void fail(const char* format, const char* path) {
  std::fprintf(stderr, format, path, std::strerror(errno ? errno : EIO));
  std::exit(1);
}

// Finds, opens and loads the parameter file into `prm`.
void load_parameters() {
  DosDirEntry entry;
  if (!dos_find_file(prm_path, &entry)) {
    std::fprintf(stderr, "Can't find %s\r\n\n", prm_path);
    std::exit(1);
  }
  errno = 0;
  FILE* f = dos_fopen(prm_path, "rb");
  if (!f) fail("Can't find %s: %s\n", prm_path);
  errno = 0;
  if (dos_fread(prm.rec, 1, 4, f) < 4 && std::ferror(f)) {
    dos_fclose(f);
    fail("Can't read %s: %s\n", prm_path);
  }
  if (dos_fseek(f, 0, SEEK_SET) != 0) {
    dos_fclose(f);
    fail("Can't read %s: %s\n", prm_path);
  }
  int result;
  switch (prm.u8(PRM_VERSION)) {
    case PRM_VERSION_17:
      result = read_prm_v17(f, entry, &prm, heap_checkpoint);
      break;
    case PRM_VERSION_18:
      result = read_prm_v18(f, entry, &prm);
      break;
    default:
      std::fprintf(stderr, "VERSION MISMATCH\r\nFound: %d   Required: %d", prm.u8(PRM_VERSION),
                   int(REQUIRED_VERSION));
      dos_fclose(f);
      std::exit(1);
  }
  if (result != 1) std::exit(1);
}

// Forms "<system_path><name>" in the path buffer; false when it does not fit.
bool form_index_path(const char* name) {
  int n = std::snprintf(prm_path, sizeof prm_path, "%s%s", prm.str(PRM_SYSTEM_PATH), name);
  return n >= 0 && size_t(n) < sizeof prm_path;
}

// Opens an area name index into name_index; a failed open leaves it empty.
void open_name_index(const char* name) {
  form_index_path(name);
  name_index = cbopen(prm_path, nullptr);
}

void close_name_index() {
  if (name_index) cbclose(name_index);
  name_index = nullptr;
}

}  // namespace

// FILE AREAS and MESSAGE AREAS with the index library around them; the name
// indexes exist only for version 18.
static void write_area_sections() {
  bool indexed = prm_version() == PRM_VERSION_18;
  progress("\nFile Area definitions...\n");
  put_comment_line();
  if (indexed) {
    cbinit(0, 0);
    open_name_index("NAME.FDX");
  }
  write_file_areas();
  if (indexed) {
    close_name_index();
    open_name_index("NAME.MDX");
  }
  progress("\nMessage Area definitions...\n");
  write_message_areas();
  if (indexed) {
    close_name_index();
    cbexit();
  }
}

int main(int argc, char** argv) {
  // The start-up heap check has no counterpart on this host.
  std::fprintf(stderr, "Wrenboard. TALLOW, Version %s.\r\n\n", TALLOW_VERSION);
  if (argc < 2) show_help(argv[0]);
  show_progress = !stdout_is_char_device();

  std::string file;
  bool have_file = false;
  scan_arguments(argc, argv, &file, &have_file);
  if (have_file && file.size() + std::strlen(".PRM") >= PRM_PATH_SIZE) {
    std::fprintf(stderr, "File name too long (%s): at most %zu characters\n", file.c_str(),
                 PRM_PATH_SIZE - 1 - std::strlen(".PRM"));
    return 1;
  }
  if (have_file) std::snprintf(prm_path, sizeof prm_path, "%s.PRM", file.c_str());

  load_parameters();
  const char* system_path = prm.str(PRM_SYSTEM_PATH);
  bool areas = system_path && !no_areas;
  if (areas && prm_version() == PRM_VERSION_18 && !form_index_path("NAME.FDX")) {
    std::fprintf(stderr, "PATH System too long for the index names (%s): at most %zu characters\n",
                 system_path, PRM_PATH_SIZE - 1 - std::strlen("NAME.FDX"));
    return 1;
  }

  if (show_progress) std::fprintf(stderr, "\nPRM file[v%u]...\n", prm_version());
  std::printf("%% Wrenboard. CTLfile v%u from PRMfile v%u prepared by Tallow, version %s\n%%\n",
              REQUIRED_VERSION, prm_version(), TALLOW_VERSION);
  if (show_progress) write_ctl_stamp();

  write_system_sections();
  write_matrix_section();
  write_session_section();

  if (system_path) {
    if (!no_areas) write_area_sections();
    if (!no_menus) {
      progress("\nMenu definitions...\n");
      put_comment_line();
      write_menus();
    }
  }
  std::fputs("\n\n\n", stdout);
  // Exit 0 promises the control text was written completely.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Can't write control text: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
  }
  return 0;
}
