// An area's directory: NUMBER.FDX leads from the area number ("%05d") to the
// byte offset of its record in SYSFILE.DAT, whose DOWNLOAD PATH text is the
// directory. Both files are opened once and kept for the areas that follow.
#include <cstdio>

#include "CBT/cbtree.h"
#include "delve/delve.h"
#include "formats/area_records.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

// The NUMBER.FDX key of an area number: "%05d", five bytes. A number of
// more than five characters (a sign, or above 99999) gives its first five.
std::string lookup_key(long area) {
  char text[24];
  std::snprintf(text, sizeof text, "%05ld", area);
  return std::string(text, 5);
}

// NUMBER.FDX, opened by the first lookup that can open it and kept to the
// end of the run (a failed lookup ends the library, as it does not close
// what it could not read).
Tree* number_index = nullptr;

void end_index() {
  number_index = nullptr;
  cbexit();
}

// The SYSFILE.DAT offset of the area's record; 1, or -1 when NUMBER.FDX
// has no entry for it.
int lookup_area(long area, uint32_t* offset) {
  if (!number_index) {
    if (cbinit(0, 0) != 1) {
      cbprterr();
      return -1;
    }
    cbkeyfold(CB_FOLD_LOWER);  // the fold the board's area indexes are kept in
    std::string index_name = system_dir + "NUMBER.FDX";
    number_index = cbopen_read(index_name.c_str(), nullptr);  // read only, under a shared lock
    if (!number_index) {
      cbprterr();
      end_index();
      return -1;
    }
  }
  std::string key = lookup_key(area);
  Item item = 0;
  int found = cbfind(number_index, key.data(), int(key.size()), &item);
  if (found == -1) {
    cbprterr();
    end_index();
  }
  if (found != 2) return -1;
  *offset = uint32_t(item);
  return 1;
}

// SYSFILE.DAT, opened by the first area that can open it, kept to the end.
DosFile sysfile;

// The DOWNLOAD PATH of the record at `offset`; 1, or -1 when it is empty or
// cannot be read whole.
int read_download_path(uint32_t offset, std::string* dir) {
  std::string name = system_dir + "SYSFILE.DAT";
  if (!sysfile) sysfile.reset(dos_fopen(name, "rb"));
  if (!sysfile) {
    say("\nFailed to open " + name + "\n");
    return -1;
  }
  FILE* f = sysfile.get();
  std::clearerr(f);
  FareaRecord rec;
  if (dos_fseek(f, long(offset), SEEK_SET) != 0 || read_farea(f, &rec) != 1) {
    say("\nNo file area record at offset " + std::to_string(offset) + " of " + quoted(name) + "\n");
    return -1;
  }
  const std::string& path = rec.texts[kFtDownloadPath];
  if (path.size() < farea_text_length(rec.fixed, kFtDownloadPath)) {
    say("\nThe file area record at offset " + std::to_string(offset) + " of " + quoted(name) +
        " is cut short\n");
    return -1;
  }
  *dir = stored_text(path);
  return dir->empty() ? -1 : 1;
}

}  // namespace

int area_directory(long area, std::string* shown, std::string* dir) {
  uint32_t offset = 0;
  if (lookup_area(area, &offset) != 1 || read_download_path(offset, shown) != 1) return -1;
  // A path stored in the board stays on the drives the sysop mapped.
  std::string why;
  if (!dos_board_path(*shown, dir, &why)) {
    refuse(*shown, why);
    return -1;
  }
  return 1;
}

void end_area_lookups() {
  if (number_index) {
    cbclose(number_index);
    end_index();
  }
  sysfile.reset();
}
