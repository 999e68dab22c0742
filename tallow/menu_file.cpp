/*
 * Finds a language's .MNU file, reads it into memory and checks its version word before the menu
 * writers decode it. Both loaders run load_layout and differ only in the MenuLayout they pass,
 * which gives the header size and the version to expect. Each failure comes back as a result code,
 * and a caller may use the MenuFile only after kMenuLoaded.
 */
#include "tallow/menu_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/dos_file.h"
#include "platform/fault.h"
#include "platform/dos_path.h"
#include "tallow/board_file.h"

namespace {

// Finds the language's file, or ENGLISH.MNU in the current directory: its
// name as shown in *name, the path to open in *path. With neither, both
// are reported.
bool find_menu_file(const TallowContext& ctx, LanguageNamesCapitalised names, int language, std::string* name,
                    std::string* path, DosDirEntry* entry) {
  *name = std::string(text_or_blank(ctx.prm.str(kPrmLangDir))) + menu_language_name(ctx, names, language) +
          ".MNU";
  *path = board_file(ctx, *name);
  if (!path->empty() && dos_find_file(*path, entry)) return true;
  // Kept because *path is overwritten next: when ENGLISH.MNU is missing too, the language's own
  // path is reported first.
  const std::string own = *path;
  *name = *path = "ENGLISH.MNU";
  if (dos_find_file(*path, entry)) return true;
  if (!own.empty()) report_failure(ctx, dos_host_path(own), failure_text(ENOENT));
  report_failure(ctx, dos_host_path(*path), failure_text(ENOENT));
  return false;
}

int load_layout(const TallowContext& ctx, LanguageNamesCapitalised names, int language, const MenuLayout& layout,
                MenuFile* file) {
  std::string name, path;
  DosDirEntry entry;
  if (!find_menu_file(ctx, names, language, &name, &path, &entry)) return kMenuNotFound;
  ctx.out.put("%\n%\tGetting menus from: ").put(name.c_str()).put("\n%\n");

  // The whole file, not only the low 16 bits of its size: nothing is lost
  // from a file of 64 KiB or more.
  *file = MenuFile();
  size_t size = entry.size < kMenuFileLimit ? size_t(entry.size) : kMenuFileLimit;
  // At least one byte is asked for, so an empty file still gets a buffer and a null pointer here
  // means only that the allocation failed.
  file->bytes.reset(fault_new_array<uint8_t>(size ? size : 1));
  if (!file->bytes) {
    report_failure(ctx, dos_host_path(path), failure_text(ENOMEM));
    return kMenuNoMemory;
  }
  file->size = size;

  FileFailure failure;
  DosFile f(open_read_locked(path, &failure));
  if (!f) {
    report_failure(ctx, failure);
    return kMenuNotFound;
  }
  // Cleared so that the reason given after a stream error is not left over from an earlier call.
  errno = 0;
  if (dos_fread(file->bytes.get(), 1, size, f.get()) != size) {
    report_failure(ctx, failure.path, std::ferror(f.get()) ? failure_text(errno) : "shorter than it was a moment ago");
    return kMenuNotFound;
  }
  if (size < layout.header_size || menu_word(*file, 0) != layout.version) {
    char why[80];
    // The version is blamed whenever there are two bytes to compare. A 1-byte file, or one with
    // the right word but a cut header, gets the other message.
    if (size >= 2 && menu_word(*file, 0) != layout.version)
      std::snprintf(why, sizeof why, "not a menu file of this layout: version word %u, %u expected",
                    unsigned(menu_word(*file, 0)), unsigned(layout.version));
    else
      std::snprintf(why, sizeof why, "not a menu file: shorter than its %zu-byte header", layout.header_size);
    report_failure(ctx, failure.path, why);
    return kMenuBadVersion;
  }
  return kMenuLoaded;
}

}  // namespace

// The language names lie two fields apart in the record, so language 3 is read from kPrmLanguage +
// 6.
const char* menu_language_name(const TallowContext& ctx, LanguageNamesCapitalised, int language) {
  return text_or_blank(ctx.prm.str(kPrmLanguage + 2 * size_t(language)));
}

int load_menu_file(const TallowContext& ctx, LanguageNamesCapitalised names, int language, MenuFile* file) {
  return load_layout(ctx, names, language, kMenuLayout, file);
}
int load_old_menu_file(const TallowContext& ctx, LanguageNamesCapitalised names, int language,
                       MenuFile* file) {
  return load_layout(ctx, names, language, kOldMenuLayout, file);
}
