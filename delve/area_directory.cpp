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

std::string index_name(const DelveRun& run) { return run.system_dir + "NUMBER.FDX"; }

// NUMBER.FDX is no longer open, and the library ends.
void end_index(DelveRun& run) {
  run.number_index = nullptr;
  if (run.library_started) cbexit();
  run.library_started = false;
}

// Starts the library and opens NUMBER.FDX unless it is open: 1, or -1 with
// the library's status set (and cboserr when the file could not be
// opened), to be ended by the caller.
int open_index(DelveRun& run) {
  if (run.number_index) return 1;
  cboserr = 0;
  if (!run.library_started) {
    if (cbinit(0, 0) != 1) return -1;
    run.library_started = true;
  }
  cbkeyfold(CB_FOLD_LOWER);  // the fold the board's area indexes are kept in
  run.number_index = cbopen_read(index_name(run).c_str(), nullptr);  // read only, under a shared lock
  return run.number_index ? 1 : -1;
}

// The library failed in this area: its report, then why, from the
// system's reason behind a failed open or the library's own text; the
// library ends.
void index_failed(DelveRun& run, long area) {
  cbprterr();
  explain(host_of(index_name(run)), cboserr ? reason_of(cboserr) : std::string("the index library: ") + cberrmsg(cberrcode));
  mark_failed(run.areas, area);
  end_index(run);
}

// The SYSFILE.DAT offset of the area's record; 1, or -1 when NUMBER.FDX
// has no entry for it or cannot be read (reported).
int lookup_area(DelveRun& run, long area, uint32_t* offset) {
  if (open_index(run) != 1) {
    index_failed(run, area);
    return -1;
  }
  std::string key = number_fdx_key(area);
  Item item = 0;
  int found = cbfind(run.number_index, key.data(), int(key.size()), &item);
  if (found == -1) index_failed(run, area);
  if (found != 2) return -1;
  *offset = uint32_t(item);
  return 1;
}

// The area's record cannot be used: the message, then why.
int record_failed(DelveRun& run, long area, const std::string& message, const std::string& reason) {
  say(message);
  explain(host_of(run.sysfile.name), reason);
  mark_failed(run.areas, area);
  return -1;
}

// The DOWNLOAD PATH of the record at `offset`; 1, or -1 when it is empty or
// cannot be read whole (reported).
int read_download_path(DelveRun& run, long area, uint32_t offset, std::string* dir) {
  ReadFile& sysfile = run.sysfile;
  FILE* f = sysfile.open();
  if (!f) return record_failed(run, area, "\nFailed to open " + sysfile.name + "\n", reason_of(sysfile.error));
  std::clearerr(f);
  FareaRecord rec;
  const std::string where = "offset " + std::to_string(offset) + " of " + quoted(sysfile.name);
  const std::string ends = "the file ends before the record at offset " + std::to_string(offset) + " is whole";
  if (sysfile.seek(offset) != 0)
    return record_failed(run, area, "\nNo file area record at " + where + "\n", reason_of(errno));
  const int read = read_farea(f, &rec);
  // The bytes the reads gave, when the file is known to have given them.
  uint64_t taken = kFareaFixedSize;
  for (const std::string& text : rec.texts) taken += text.size();
  sysfile.moved(taken, read == 1 && !std::ferror(f));
  if (read != 1) {
    return record_failed(run, area, "\nNo file area record at " + where + "\n",
                         area_status == kAreaReadError ? reason_of(errno) : ends);
  }
  const std::string& path = rec.texts[kFtDownloadPath];
  if (path.size() < farea_text_length(rec.fixed, kFtDownloadPath))
    return record_failed(run, area, "\nThe file area record at " + where + " is cut short\n",
                         std::ferror(f) ? reason_of(errno) : ends);
  *dir = stored_text(path);
  return dir->empty() ? -1 : 1;
}

}  // namespace

void open_area_lookups(DelveRun& run, std::vector<std::string>* held) {
  if (open_index(run) != 1) {
    if (cboserr == EWOULDBLOCK) held->push_back(index_name(run));
    end_index(run);  // the lookups try again, and report it
  }
  run.sysfile.name = run.system_dir + "SYSFILE.DAT";
  if (!run.sysfile.open() && run.sysfile.error == EWOULDBLOCK) held->push_back(run.sysfile.name);
}

int area_directory(DelveRun& run, long area, std::string* shown, std::string* dir) {
  uint32_t offset = 0;
  if (lookup_area(run, area, &offset) != 1 || read_download_path(run, area, offset, shown) != 1) return -1;
  // A path stored in the board stays on the drives the sysop mapped.
  std::string why;
  if (!dos_board_path(*shown, dir, &why)) {
    refuse(run.areas, area, *shown, why);
    return -1;
  }
  return 1;
}

void end_area_lookups(DelveRun& run) {
  if (run.number_index) {
    cbclose(run.number_index);
    end_index(run);
  }
  run.sysfile.close();
}
