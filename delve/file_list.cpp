// One area's FILES.BBS: every entry of the area's walk gives at most one line
// of the new list, written as FILES.BBS.tmp; once it is complete and on the
// disk the old list becomes FILES.BAK and the new one takes the name
// FILES.BBS. FILES.BBS is a board file in DOS text form (CR LF line ends);
// the console echo keeps the host's line ends.
#include <cerrno>

#include "delve/delve.h"
#include "delve/file_db.h"
#include "delve/file_list.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/replace_file.h"

namespace {

// filesbbs.adx as far as the run has read it: every area's lookup goes on
// from where the last one stopped.
FdbAreaIndex adx_index;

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
  return !e.file_name.empty() && (e.flags & (kFdbFile | kFdbFileAlt)) &&
         !(e.flags & (kFdbNoFileLine | kFdbNoFileLineAlt));
}

// The old list becomes FILES.BAK, as a copy, so that FILES.BBS never goes
// missing: the backup is always the last complete list. Without an old list
// an older FILES.BAK goes. 1, or -1 after an abnormal end.
int keep_old_list(const std::string& bbs, const std::string& bak) {
  if (!dos_exists(bbs)) {
    if (dos_exists(bak) && dos_remove(bak) != 0)
      return abnormal_end("cannot delete " + quoted(bak) + "\n", errno);
    return 1;
  }
  int status = kReplaceOk;
  int error = 0;
  if (replace_with_copy(bbs, bak, &status, &error) == 1) return 1;
  if (status == kReplaceInUse) return abnormal_end(quoted(bak) + " is in use\n", error);
  return abnormal_end("cannot rename " + quoted(bbs) + " to " + quoted(bak) + "\n", error);
}

}  // namespace

int write_list_entry(ListFile* list, const FdbEntry& e) {
  if (e.flags & kFdbPassedOver) return 1;
  if (gives_file_line(e)) {
    if (e.has_extra && put_list(list, e.extra) != 1) return -1;
    if (e.has_desc) return put_line(list, padded(e.file_name, 13) + "  " + e.desc + "\n");
    return put_line(list, padded(e.file_name, 13) + "    ** No Description **\n");
  }
  if (e.flags & kFdbComment) return put_line(list, e.has_desc ? e.desc + "\n" : " \n");
  return 1;
}

void report_walk_end(uint16_t area, const std::string& dat_name) {
  std::string where = "offset " + std::to_string(fdb_status_offset) + " of " + quoted(dat_name);
  if (fdb_status == kFdbCycle)
    say("\nArea " + std::to_string(area) + ": a continuation leads back to the entry at " + where +
        "; the list ends there\n");
  else if (fdb_status == kFdbRounds)
    say("\nArea " + std::to_string(area) + ": the walk goes round through " + quoted(dat_name) +
        " (at offset " + std::to_string(fdb_status_offset) + "); the list ends there\n");
  else if (fdb_status == kFdbCutShort)
    say("\nArea " + std::to_string(area) + ": the entry at " + where +
        " is cut short; the list ends there\n");
}

int write_file_list(long area, const std::string& dir) {
  std::string adx_name = system_dir + kFdbAreaFile;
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
  std::string dat_name = system_dir + kFdbDataFile;
  DosFile dat(dos_fopen(dat_name, "rb"));
  if (!dat) return abnormal_end("Unable to open " + quoted(dat_name) + "\n", errno);

  std::string bbs = dir + "FILES.BBS";
  std::string bak = dir + "FILES.BAK";
  ReplaceFile out;
  if (replace_open(&out, bbs) != 1) {
    if (out.status == kReplaceInUse) return abnormal_end(quoted(bbs) + " is in use\n", out.error);
    return abnormal_end("Unable to open " + quoted(bbs) + "\n", out.error);
  }
  ListFile list;
  list.f = out.f;

  int walked = walk_fdb_area(dat.get(), rec, full_mode,
                             [&list](const FdbEntry& e) { return write_list_entry(&list, e); });
  if (walked != 1 && fdb_status == kFdbOutput)
    return abnormal_end("cannot write " + quoted(bbs) + "\n", list.error);
  if (walked != 1 && fdb_status == kFdbRead)
    return abnormal_end("Unable to read " + quoted(dat_name) + "\n", fdb_errno);
  if (replace_sync(&out) != 1) return abnormal_end("cannot write " + quoted(bbs) + "\n", out.error);
  if (keep_old_list(bbs, bak) != 1) return -1;
  if (replace_commit(&out) != 1) return abnormal_end("cannot write " + quoted(bbs) + "\n", out.error);
  if (walked != 1) report_walk_end(rec.area, dat_name);
  return 1;
}
