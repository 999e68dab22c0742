// One area's FILES.BBS: the old list becomes FILES.BAK, then every entry of
// the area's walk gives at most one line. FILES.BBS is a board file in DOS
// text form (CR LF line ends); the console echo keeps the host's line ends.
#include <cerrno>

#include "delve/delve.h"
#include "delve/file_db.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

// filesbbs.adx as far as the run has read it: every area's lookup goes on
// from where the last one stopped.
FdbAreaIndex adx_index;

// FILES.BBS as it is written; the first failed write ends the list.
struct ListFile {
  FILE* f = nullptr;
  int error = 0;  // errno of the first failed write
};

// DOS text mode: every line end goes out as CR LF.
std::string dos_text(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int put_list(ListFile* list, const std::string& text) {
  if (dos_fputs(dos_text(text), list->f)) return 1;
  list->error = errno ? errno : EIO;
  return -1;
}

// A line to FILES.BBS and the console.
int put_line(ListFile* list, const std::string& line) {
  if (put_list(list, line) != 1) return -1;
  say(line);
  return 1;
}

std::string padded(const std::string& name, size_t width) {
  return name.size() >= width ? name : name + std::string(width - name.size(), ' ');
}

bool gives_file_line(const FdbEntry& e) {
  return !e.file_name.empty() && (e.flags & (FDB_FILE | FDB_FILE_ALT)) &&
         !(e.flags & (FDB_NO_FILE_LINE | FDB_NO_FILE_LINE_ALT));
}

int write_entry(ListFile* list, const FdbEntry& e) {
  if (e.flags & FDB_PASSED_OVER) return 1;
  if (gives_file_line(e)) {
    if (e.has_extra && put_list(list, e.extra) != 1) return -1;
    if (e.has_desc) return put_line(list, padded(e.file_name, 13) + "  " + e.desc + "\n");
    return put_line(list, padded(e.file_name, 13) + "    ** No Description **\n");
  }
  if (e.flags & FDB_COMMENT) return put_line(list, e.has_desc ? e.desc + "\n" : " \n");
  return 1;
}

// Why a walk ended early, for the console; the list written so far stays.
void report_walk_end(uint16_t area, const std::string& dat_name) {
  std::string where = "offset " + std::to_string(fdb_status_offset) + " of " + quoted(dat_name);
  if (fdb_status == FDB_CYCLE)
    say("\nArea " + std::to_string(area) + ": a continuation leads back to the entry at " + where +
        "; the list ends there\n");
  else if (fdb_status == FDB_ROUNDS)
    say("\nArea " + std::to_string(area) + ": the walk goes round through " + quoted(dat_name) +
        " (at offset " + std::to_string(fdb_status_offset) + "); the list ends there\n");
  else if (fdb_status == FDB_CUT_SHORT)
    say("\nArea " + std::to_string(area) + ": the entry at " + where +
        " is cut short; the list ends there\n");
}

}  // namespace

int write_file_list(long area, const std::string& dir) {
  std::string adx_name = system_dir + FDB_AREA_FILE;
  FdbArea rec;
  {
    DosFile adx(dos_fopen(adx_name, "rb"));
    if (!adx) return abnormal_end("Unable to open " + quoted(adx_name) + "\n", errno);
    int found = find_fdb_area(adx.get(), area, &rec, &adx_index);
    if (found < 0) return abnormal_end("Unable to read " + quoted(adx_name) + "\n", errno);
    if (found == 0) return 1;
  }
  // The database opens before the old list is touched, so a run that cannot
  // read it leaves FILES.BBS and FILES.BAK as they were.
  std::string dat_name = system_dir + FDB_DATA_FILE;
  DosFile dat(dos_fopen(dat_name, "rb"));
  if (!dat) return abnormal_end("Unable to open " + quoted(dat_name) + "\n", errno);

  std::string bbs = dir + "FILES.BBS";
  std::string bak = dir + "FILES.BAK";
  if (dos_exists(bak) && dos_remove(bak) != 0)
    return abnormal_end("cannot delete " + quoted(bak) + "\n", errno);
  if (dos_exists(bbs) && dos_rename(bbs, bak) != 0)
    return abnormal_end("cannot rename " + quoted(bbs) + " to " + quoted(bak) + "\n", errno);
  ListFile list;
  list.f = dos_fopen(bbs, "wb");
  if (!list.f) return abnormal_end("Unable to open " + quoted(bbs) + "\n", errno);

  int walked = walk_fdb_area(dat.get(), rec, full_mode,
                             [&list](const FdbEntry& e) { return write_entry(&list, e); });
  int closed = dos_fclose(list.f);
  int close_error = errno;
  if (walked != 1 && fdb_status == FDB_OUTPUT)
    return abnormal_end("cannot write " + quoted(bbs) + "\n", list.error);
  if (walked != 1 && fdb_status == FDB_READ)
    return abnormal_end("Unable to read " + quoted(dat_name) + "\n", fdb_errno);
  if (closed != 0) return abnormal_end("cannot write " + quoted(bbs) + "\n", close_error);
  if (walked != 1) report_walk_end(rec.area, dat_name);
  return 1;
}
