// The sample board's areas: SysFile.Dat and SysMsg.Dat in C:\SYS\, with the
// name indexes NAME.FDX and NAME.MDX (each area under its own name and its
// aliases) and the number index NUMBER.FDX (area number to record offset).
#include <string>
#include <vector>

#include "examples/gen/board.h"
#include "formats/area_records.h"
#include "formats/index_keys.h"
#include "common/le.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"


namespace {

// Builds two area data files and their three indexes in memory, then writes them out. file_areas
// and message_areas describe each area with a builder, append its bytes to one string and, in the
// same loop, collect the keys that lead to it. board_add_areas must therefore call them before
// write_index, which only turns collected keys into a file. The file area numbers 1 to 3 and their
// download directories match those of the sample file database, so a change to either belongs in
// both.
constexpr uint8_t kTwit = 0x10, kNormal = 0x50, kWorthy = 0x60, kClerk = 0xA0, kSysop = 0xD0;
// The bit is the letter's distance from A: F is 5 places on and gives 0x20, S is 18 places on and
// gives 0x40000.
constexpr uint32_t kKeyF = uint32_t(1) << 5, kKeyS = uint32_t(1) << 18;

// An index entry before it is encoded. What item means depends on the index: a name key carries
// the area's record id, such as 1001, while a number key carries the record's byte offset in
// SysFile.Dat.
struct Key {
  std::string key;
  int32_t item;
};

// `dir` stands for the root of drive C:, so this is the host form of C:\SYS\. Paths stored inside
// the records keep the DOS form instead.
std::string system_file(const std::string& dir, const std::string& name) { return dir + "/SYS/" + name; }

// SysFile.Dat; the names and numbers its indexes hold.
std::string file_areas(std::vector<Key>* names, std::vector<Key>* numbers) {
  // Area 1 is the common upload target: its own upload area number and those of the two areas
  // below are all 1.
  FareaBuilder uploads("Uploads", 1, 1001);
  uploads.set16(kFareaMenu, 5).set8(kFareaAccessPriv, kTwit).set8(kFareaDownloadPriv, kNormal);
  uploads.set8(kFareaUploadPriv, kTwit).set8(kFareaRatioPriv, kNormal).set8(kFareaNewPriv, kNormal);
  uploads.set8(kFareaPuploadPriv, kSysop).set8(kFareaFileFlags, kFareaDupes).set16(kFareaUploadArea, 1);
  uploads.set16(kFareaPuploadArea, 1);
  uploads.text(kFtTitle, "New uploads").text(kFtDownloadPath, "C:\\FILES\\UPLOADS\\");
  uploads.text(kFtUploadPath, "C:\\FILES\\UPLOADS\\").text(kFtPuploadPath, "C:\\FILES\\SYSOP\\");

  FareaBuilder utils("Utilities", 2, 1002);
  utils.set16(kFareaMenu, 5).set32(kFareaSection, kKeyF).set8(kFareaAccessPriv, kNormal);
  utils.set8(kFareaDownloadPriv, kNormal).set8(kFareaUploadPriv, kWorthy).set8(kFareaRatioPriv, kWorthy);
  utils.set8(kFareaNewPriv, kNormal).set16(kFareaUploadArea, 1).set16(kFareaKuploadArea, 4);
  utils.set32(kFareaKuploadLock, kKeyS).set32(kFareaDownloadLock, kKeyF);
  utils.text(kFtTitle, "Disk and file utilities").text(kFtPrefiles, "C:\\MISC\\UTILS");
  utils.text(kFtDownloadPath, "C:\\FILES\\UTILS\\").text(kFtBarricade, "C:\\SYS\\UTILS.BAR");
  utils.text(kFtKuploadPath, "C:\\FILES\\STAFF\\").text(kFtSpare, "spare");

  FareaBuilder games("Games", 3, 1003);
  games.set16(kFareaMenu, 5).set8(kFareaAccessPriv, kTwit).set8(kFareaDownloadPriv, kTwit);
  games.set8(kFareaUploadPriv, kNormal).set8(kFareaRatioPriv, kTwit).set8(kFareaNewPriv, kClerk);
  games.set8(kFareaFileFlags, kFareaDupes | kFareaFree).set16(kFareaUploadArea, 1);
  games.text(kFtTitle, "Games and puzzles").text(kFtDownloadPath, "C:\\FILES\\GAMES\\");
  games.text(kFtRules, "C:\\MISC\\GAMERULE").text(kFtHelp, "C:\\MISC\\GAMEHELP");
  games.text(kFtApplication, "FREEWARE SHAREWARE");

  // The pointer borrows one of the builders above, which live until the function returns.
  struct Area {
    const FareaBuilder* record;
    std::vector<std::string> aliases;
  };
  const Area areas[] = {{&uploads, {"New", "Incoming"}}, {&utils, {"Utils", "Tools"}}, {&games, {"Fun"}}};
  std::string bytes;
  for (const Area& a : areas) {
    // Read back from the record rather than typed a second time, so the index cannot disagree with
    // the id the record holds.
    int32_t id = int32_t(le32(a.record->fixed + kFareaRecordId));
    names->push_back({field_text(a.record->fixed + kFareaName, kFareaNameSize), id});
    // An alias shares the id of the area's own name: Uploads, New and Incoming all lead to 1001.
    for (const std::string& alias : a.aliases) names->push_back({alias, id});
    // This has to come before the append below. The string's length is then the offset where this
    // record starts, 0 for the first area; after the append it would be the start of the next one.
    numbers->push_back({number_fdx_key(le16(a.record->fixed + kFareaNumber)), int32_t(bytes.size())});
    bytes += a.record->bytes();
  }
  return bytes;
}

// SysMsg.Dat; the names its index holds.
std::string message_areas(std::vector<Key>* names) {
  MareaBuilder chat("Local chat", 1, 2001);
  chat.set16(kMareaMenu, 3).set8(kMareaAccessPriv, kTwit).set8(kMareaEditPriv, kNormal);
  chat.set8(kMareaPeekPriv, kSysop).set8(kMareaUploadPriv, kNormal).set8(kMareaAttributes, kMareaAnonymous);
  chat.set8(kMareaMaxLines, 0);
  chat.text(kMtPath, "C:\\MSGS\\CHAT\\").text(kMtTitle, "Talk of the town");

  MareaBuilder netmail("Netmail", 2, 2002);
  netmail.set16(kMareaMenu, 3).set8(kMareaAccessPriv, kNormal).set8(kMareaEditPriv, kWorthy);
  netmail.set8(kMareaPeekPriv, kSysop).set8(kMareaUploadPriv, kSysop);
  netmail.set8(kMareaAttributes, kMareaMatrix | kMareaPrivateOnly | kMareaRoute).set8(kMareaMaxLines, 200);
  netmail.text(kMtPath, "C:\\MSGS\\NETMAIL\\").text(kMtTitle, "Private net mail");

  MareaBuilder sysops("Sysop echo", 3, 2003);
  sysops.echo_tag("SYSOPS").set16(kMareaMenu, 3).set8(kMareaAccessPriv, kClerk);
  sysops.set8(kMareaEditPriv, kClerk).set8(kMareaPeekPriv, kSysop).set8(kMareaUploadPriv, kSysop);
  sysops.set32(kMareaAccessLock, kKeyS).set8(kMareaAttributes, kMareaEchomail | kMareaPublicOnly);
  sysops.set8(kMareaExternFlags, kMareaExternMailcheck).address(2, 250, 17, 0);
  sysops.text(kMtPath, "C:\\MSGS\\SYSOPS\\").text(kMtTitle, "Sysops of the region");
  sysops.text(kMtOrigin, "The sample board").text(kMtDomain, "wrennet");
  // The pairs stand in ascending order, by first number and then by second. They must be in place
  // before bytes() is called in the loop below.
  sysops.scan = {{250, 1}, {250, 2}, {250, 30}, {251, 4}, {252, 500}};

  struct Area {
    const MareaBuilder* record;
    std::vector<std::string> aliases;
  };
  // $MATRIX$ is handled like the other aliases and enters the name index with Netmail's id, 2002.
  const Area areas[] = {{&chat, {"Chat"}}, {&netmail, {"$MATRIX$", "Mail"}}, {&sysops, {"Sysops"}}};
  std::string bytes;
  // Message areas are indexed by name alone, so this loop records no offsets.
  for (const Area& a : areas) {
    int32_t id = int32_t(le32(a.record->fixed + kMareaRecordId));
    names->push_back({field_text(a.record->fixed + kMareaName, kMareaNameSize), id});
    for (const std::string& alias : a.aliases) names->push_back({alias, id});
    bytes += a.record->bytes();
  }
  return bytes;
}

// Keys are handed over as collected, area by area with the own name ahead of its aliases. Nothing
// is sorted or checked for duplicates here.
void write_index(const std::string& path, const std::vector<Key>& keys) {
  std::vector<std::pair<std::string, int32_t>> pairs;
  for (const Key& k : keys) pairs.emplace_back(k.key, k.item);
  write_file(path, area_index_bytes(pairs));
}

}  // namespace

bool board_add_areas(const std::string& dir) {
  std::vector<Key> file_names, numbers, message_names;
  // The argument is evaluated before write_file starts, so both key lists are full once this
  // statement ends.
  write_file(system_file(dir, "SysFile.Dat"), file_areas(&file_names, &numbers));
  write_file(system_file(dir, "SysMsg.Dat"), message_areas(&message_names));
  write_index(system_file(dir, "NAME.FDX"), file_names);
  write_index(system_file(dir, "NAME.MDX"), message_names);
  write_index(system_file(dir, "NUMBER.FDX"), numbers);
  return true;
}
