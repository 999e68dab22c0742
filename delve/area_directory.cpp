// An area's directory: NUMBER.FDX leads from the area number ("%05d") to the
// byte offset of its record in SYSFILE.DAT, whose DOWNLOAD PATH text is the
// directory. Both files are opened ahead of the areas, read only under a
// shared lock, and kept to the end of the run.
#include <cerrno>
#include <cstdio>

#include "CBT/cbtree.h"
#include "delve/delve.h"
#include "formats/area_records.h"
#include "formats/index_keys.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

// NUMBER.FDX, kept open to the end of the run once it opens. A failed
// lookup ends the library, as it does not close what it could not read;
// the next area opens the index again.
Tree* number_index = nullptr;
bool library_started = false;

std::string index_name() { return system_dir + "NUMBER.FDX"; }

void end_index() {
  number_index = nullptr;
  if (library_started) cbexit();
  library_started = false;
}

// Starts the library and opens NUMBER.FDX unless it is open: 1, or -1 with
// the library's status set (and cboserr when the file could not be
// opened), to be ended by the caller.
int open_index() {
  if (number_index) return 1;
  cboserr = 0;
  if (!library_started) {
    if (cbinit(0, 0) != 1) return -1;
    library_started = true;
  }
  cbkeyfold(CB_FOLD_LOWER);  // the fold the board's area indexes are kept in
  number_index = cbopen_read(index_name().c_str(), nullptr);  // read only, under a shared lock
  return number_index ? 1 : -1;
}

// The library failed in this area: its report, then why, from the
// system's reason behind a failed open or the library's own text; the
// library ends.
void index_failed(long area) {
  cbprterr();
  explain(host_of(index_name()), cboserr ? reason_of(cboserr) : std::string("the index library: ") + cberrmsg(cberrcode));
  mark_failed(area);
  end_index();
}

// The SYSFILE.DAT offset of the area's record; 1, or -1 when NUMBER.FDX
// has no entry for it or cannot be read (reported).
int lookup_area(long area, uint32_t* offset) {
  if (open_index() != 1) {
    index_failed(area);
    return -1;
  }
  std::string key = number_fdx_key(area);
  Item item = 0;
  int found = cbfind(number_index, key.data(), int(key.size()), &item);
  if (found == -1) index_failed(area);
  if (found != 2) return -1;
  *offset = uint32_t(item);
  return 1;
}

ReadFile sysfile;

// The area's record cannot be used: the message, then why.
int record_failed(long area, const std::string& message, const std::string& reason) {
  say(message);
  explain(host_of(sysfile.name), reason);
  mark_failed(area);
  return -1;
}

// The DOWNLOAD PATH of the record at `offset`; 1, or -1 when it is empty or
// cannot be read whole (reported).
int read_download_path(long area, uint32_t offset, std::string* dir) {
  FILE* f = sysfile.open();
  if (!f) return record_failed(area, "\nFailed to open " + sysfile.name + "\n", reason_of(sysfile.error));
  std::clearerr(f);
  FareaRecord rec;
  const std::string where = "offset " + std::to_string(offset) + " of " + quoted(sysfile.name);
  const std::string ends = "the file ends before the record at offset " + std::to_string(offset) + " is whole";
  if (dos_fseek(f, long(offset), SEEK_SET) != 0)
    return record_failed(area, "\nNo file area record at " + where + "\n", reason_of(errno));
  if (read_farea(f, &rec) != 1) {
    return record_failed(area, "\nNo file area record at " + where + "\n",
                         area_status == kAreaReadError ? reason_of(errno) : ends);
  }
  const std::string& path = rec.texts[kFtDownloadPath];
  if (path.size() < farea_text_length(rec.fixed, kFtDownloadPath))
    return record_failed(area, "\nThe file area record at " + where + " is cut short\n",
                         std::ferror(f) ? reason_of(errno) : ends);
  *dir = stored_text(path);
  return dir->empty() ? -1 : 1;
}

}  // namespace

void open_area_lookups(std::vector<std::string>* held) {
  if (open_index() != 1) {
    if (cboserr == EWOULDBLOCK) held->push_back(index_name());
    end_index();  // the lookups try again, and report it
  }
  sysfile.name = system_dir + "SYSFILE.DAT";
  if (!sysfile.open() && sysfile.error == EWOULDBLOCK) held->push_back(sysfile.name);
}

int area_directory(long area, std::string* shown, std::string* dir) {
  uint32_t offset = 0;
  if (lookup_area(area, &offset) != 1 || read_download_path(area, offset, shown) != 1) return -1;
  // A path stored in the board stays on the drives the sysop mapped.
  std::string why;
  if (!dos_board_path(*shown, dir, &why)) {
    refuse(area, *shown, why);
    return -1;
  }
  return 1;
}

void end_area_lookups() {
  if (number_index) {
    cbclose(number_index);
    end_index();
  }
  sysfile.close();
}
