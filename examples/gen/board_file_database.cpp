// The sample board's file database: filesbbs.adx and filesbbs.dat in the
// system directory C:\SYS for the file areas 1 (C:\FILES\UPLOADS), 2
// (C:\FILES\UTILS) and 3 (C:\FILES\GAMES), and the files they describe.
// The areas' entries are interleaved the way a board that has been running
// a while leaves them: runs joined by continuations, one area walked with
// flag 0x02, comment lines, a passed-over and an offline entry, extra texts.
#include <map>
#include <string>
#include <vector>

#include "examples/gen/board.h"
#include "testkit/filedb_builder.h"
#include "testkit/files.h"

namespace {

constexpr uint8_t kFile = kFdbFile;

struct Entry {
  const char* tag;  // for the links below
  uint16_t area;
  const char* name;
  uint8_t flags;
  const char* desc;  // nullptr: none
  const char* extra = "";
  const char* other = "";
};

const Entry kEntries[] = {
    {"U1", 1, "WRENDOOR.ZIP", kFile, "Door kit for the board, version 2"},
    {"U2", 1, "README.TXT", kFile, "Read this first", "", "sysop"},
    {"G1", 3, "TETRA.ZIP", kFile, "Falling blocks, colour or mono"},
    {"G2", 3, "CHESS.ZIP", kFdbFileAlt, nullptr},
    {"T0", 2, "", kFdbComment, "--- Archivers ---"},
    {"T1", 2, "UNPACK.ZIP", kFile, "Unpacker for most archive kinds", "[new] ", "uploaded by Ann"},
    {"T2", 2, "OLDPACK.ZIP", kFdbPassedOver | kFile, "Withdrawn"},
    {"T3", 2, "DISKFIX.ZIP", kFile | kFdbNoFileLine | kFdbComment, "Disk repair kit: offline, ask the sysop"},
    {"G3", 3, "MAZE.ZIP", kFile, "Text maze adventure"},
    {"U3", 1, "NEWS.TXT", kFile, "Board news, updated weekly"},
    {"T4", 2, "SCAN.ZIP", kFile, "Virus scanner with current signatures"},
};

// Continuations: (entry, the entry its next_entry names).
const std::pair<const char*, const char*> kLinks[] = {{"U2", "U3"}, {"G2", "G3"}, {"T3", "T4"}};

struct Area {
  uint16_t number;
  const char* first;
  uint8_t walk_flags;
  const char* dir;  // under the board root
};
const Area kAreas[] = {
    {1, "U1", 0, "FILES/UPLOADS"},
    {2, "T0", kFdbWalkFollowAtOnce, "FILES/UTILS"},
    {3, "G1", 0, "FILES/GAMES"},
};

}  // namespace

bool board_add_file_database(const std::string& dir) {
  FileDbBuilder db;
  std::map<std::string, uint32_t> at;
  for (const Entry& e : kEntries) {
    FdbEntryBuilder b(e.area, e.name, e.flags);
    if (e.desc) b.description(e.desc);
    at[e.tag] = db.add(b.extra_text(e.extra).other_text(e.other));
  }
  for (const auto& [from, to] : kLinks) db.link(at[from], at[to]);
  for (const Area& a : kAreas) {
    db.area(a.number, at[a.first], a.walk_flags);
    make_dirs(dir + "/" + a.dir);
  }
  db.write(dir + "/SYS");

  // The files themselves, and the list the board had before DELVE's run.
  for (const Entry& e : kEntries) {
    if (!*e.name) continue;
    const char* area_dir = kAreas[e.area - 1].dir;
    write_file(dir + "/" + area_dir + "/" + e.name, std::string("sample file ") + e.name + "\r\n");
  }
  write_file(dir + "/FILES/UPLOADS/FILES.BBS", "WRENDOOR.ZIP   Door kit for the board\r\n");
  return true;
}
