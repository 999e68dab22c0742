// The board's own files, each read to its end: the parameter file (either
// version), the area files (SysFile.Dat and SysMsg.Dat, or the SYSTEMxx.DAT
// of version 17), the file database's area list filesbbs.adx and every menu
// file. What they hold is kept for the later checks.
#include <cerrno>
#include <cstring>

#include "common/le.h"
#include "formats/area_records.h"
#include "formats/menu_file.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "wrencheck/check.h"
#include "wrencheck/repairs.h"

namespace {

// Takes the layout version from the first byte, runs the matching loader over the bytes already in
// memory, then works out the system directory. A file that can't be read is "not done", while one
// that is empty, of another version or too short is a fault. Each of these returns early with
// prm_loaded still false.
void load_parameters(Board* b, Report* report) {
  Check& c = report->add("parameter file", b->prm_path);
  ReadBoardFile f = read_board_file(b->prm_path);
  if (!f.read) return c.not_done(f.why);
  const std::string repair = "restore it from a backup, or compile it again from the board's control text";
  if (f.bytes.empty()) return c.fault("the file is empty", repair);
  const uint8_t version = uint8_t(f.bytes[0]);
  if (version != kPrmVersion18 && version != kPrmVersion17)
    return c.fault("layout version " + std::to_string(version) + ", not 17 or 18", repair);
  // The loaders take a directory entry beside the stream. It is filled from the bytes just read,
  // not from a second look at the disk, so its size agrees with what the stream holds.
  DosDirEntry entry;
  entry.name = b->prm_path;
  entry.size = f.bytes.size();
  FILE* s = bytes_stream(f.bytes);
  if (!s) return c.not_done(dos_strerror(errno ? errno : ENOMEM));
  // The loaders' own words are not said: the check's line says what it found.
  const int loaded = version == kPrmVersion18 ? read_prm_v18(s, entry, &b->prm, nullptr)
                                              : read_prm_v17(s, entry, &b->prm, nullptr, nullptr);
  if (loaded != 1) {
    const size_t fixed = version == kPrmVersion18 ? kPrmV18Size : kPrmV17Size;
    return c.fault(std::to_string(f.bytes.size()) + " bytes, shorter than the fixed record of version " +
                       std::to_string(version) + " (" + std::to_string(fixed) + ")",
                   repair);
  }
  // Set before the system directory is known: a board with no usable system path still counts as
  // loaded, and its menus are still checked.
  b->prm_loaded = true;
  c.detail = "version " + std::to_string(version);
  const char* system = b->prm.str(kPrmSystemPath);
  if (!system || !*system) {
    b->system_why = "PATH System is not set";
    return;
  }
  // A refused path is no fault here. It leaves system_dir empty and the reason in system_why,
  // which have_system_dir gives to each check that needs the directory.
  b->system_dir = board_path(system, &b->system_why);
}

// An area file's check, or "not done" when there is no system directory.
bool have_system_dir(const Board& b, Check* c) {
  if (!b.system_dir.empty()) return true;
  c->not_done(b.system_why);
  return false;
}

// Reads the area file `name` of the system directory into *f: a stream
// over its bytes, or nullptr when the check cannot be done (said in c).
FILE* open_area_file(const Board& b, const char* name, ReadBoardFile* f, Check* c) {
  // The stream runs over f->bytes, so *f must outlive it and stay unchanged until it is closed.
  // The callers pass members of the board, which also keeps the bytes for later checks.
  if (!have_system_dir(b, c)) return nullptr;
  *f = read_board_file(b.system_dir + name);
  // Set before the test for failure, so that a "not done" line names its file too.
  c->file = f->path;
  if (!f->read) {
    c->not_done(f->why);
    return nullptr;
  }
  FILE* s = bytes_stream(f->bytes);
  if (!s) c->not_done(dos_strerror(ENOMEM));
  return s;
}

// An area record the end of its file cut short.
void cut_short(const Board& b, uint16_t number, long at, Check* c) {
  c->fault("area " + std::to_string(number) + " at " + std::to_string(at) + " is cut short by the end of the file",
           repair_recompile(b.repair_word));
}

// Reads records until read_farea returns something other than 1, so an empty file gives "0 areas"
// and no fault.
void read_file_areas(Board* b, Report* report) {
  Check& c = report->add("SysFile.Dat");
  FILE* s = open_area_file(*b, "SysFile.Dat", &b->sysfile, &c);
  if (!s) return;
  for (;;) {
    // Taken before the read moves the stream: this is where the record starts, kept as the area's
    // offset and quoted if the record is cut short.
    const long at = std::ftell(s);
    FareaRecord rec;
    if (read_farea(s, &rec) != 1) break;
    FileArea a;
    a.offset = uint32_t(at);
    a.number = le16(rec.fixed + kFareaNumber);
    a.name = farea_name(rec);
    a.download_path = stored_text(rec.texts[kFtDownloadPath]);
    // Only paths that are set go into the list, each with its field name. A download path is
    // therefore held twice, here and in download_path.
    for (FareaText t : {kFtDownloadPath, kFtUploadPath, kFtPuploadPath, kFtKuploadPath})
      if (!stored_text(rec.texts[t]).empty())
        a.paths.emplace_back(kFareaTexts[t].name, stored_text(rec.texts[t]));
    // A record cut short is reported but still added, so later checks see its area.
    if (rec.cut_short) cut_short(*b, a.number, at, &c);
    b->file_areas.push_back(std::move(a));
  }
  std::fclose(s);
  c.detail = std::to_string(b->file_areas.size()) + " areas";
}

// Works like read_file_areas, but a message area has a single path and its offset is used only in
// the fault text.
void read_message_areas(Board* b, Report* report) {
  Check& c = report->add("SysMsg.Dat");
  FILE* s = open_area_file(*b, "SysMsg.Dat", &b->sysmsg, &c);
  if (!s) return;
  for (;;) {
    const long at = std::ftell(s);
    MareaRecord rec;
    if (read_marea(s, &rec) != 1) break;
    MessageArea a;
    a.number = le16(rec.fixed + kMareaNumber);
    a.name = marea_name(rec);
    a.path = stored_text(rec.texts[kMtPath]);
    if (rec.cut_short) cut_short(*b, a.number, at, &c);
    b->message_areas.push_back(std::move(a));
  }
  std::fclose(s);
  c.detail = std::to_string(b->message_areas.size()) + " areas";
}

// Version 17: one SYSTEMxx.DAT per area, in the system directory.
void read_old_areas(Board* b, Report* report) {
  Check& c = report->add("SYSTEMxx.DAT");
  if (!have_system_dir(*b, &c)) return;
  int found = 0;
  // Every possible number is tried, since a missing file is a gap and not the end of the areas.
  // The area's number is n, from the file name, not from the record.
  for (int n = 0; n < kOareaCount; ++n) {
    const std::string path = b->system_dir + oarea_file_name(n);
    if (!dos_exists(path)) continue;
    // Counted before the file is read: with three files present and one too short, the detail says
    // "3 area files" beside the fault.
    ++found;
    ReadBoardFile f = read_board_file(path);
    if (!f.read) {
      c.not_done(path + ": " + f.why);
      continue;
    }
    // Guards the copy below, which takes kOareaSize bytes. A longer file passes, and only its
    // first record's worth is used.
    if (f.bytes.size() < kOareaSize) {
      c.fault(path + ": " + std::to_string(f.bytes.size()) + " bytes, shorter than its " +
                  std::to_string(kOareaSize) + "-byte record",
              repair_recompile(b->repair_word));
      continue;
    }
    OareaRecord rec;
    std::memcpy(rec.bytes, f.bytes.data(), kOareaSize);
    FileArea fa;
    fa.number = uint16_t(n);
    fa.name = oarea_text(rec, kOareaFileTitle, kOareaFileTitleSize);
    fa.download_path = oarea_text(rec, kOareaDownloadPath, kOareaDownloadPathSize);
    if (!fa.download_path.empty()) fa.paths.emplace_back("download_path", fa.download_path);
    const std::string upload = oarea_text(rec, kOareaUploadPath, kOareaUploadPathSize);
    if (!upload.empty()) fa.paths.emplace_back("upload_path", upload);
    // One old file can give a file area, a message area, both or neither, depending on which paths
    // are set. With only an upload path, the file area is kept with an empty download_path.
    if (!fa.paths.empty()) b->file_areas.push_back(fa);
    MessageArea ma;
    ma.number = uint16_t(n);
    ma.name = oarea_text(rec, kOareaMsgTitle, kOareaMsgTitleSize);
    ma.path = oarea_text(rec, kOareaMsgPath, kOareaMsgPathSize);
    if (!ma.path.empty()) b->message_areas.push_back(ma);
  }
  c.detail = std::to_string(found) + " area files";
}

void read_fdb_areas(Board* b, Report* report) {
  Check& c = report->add(kFdbAreaFile);
  if (!have_system_dir(*b, &c)) return;
  b->adx = read_board_file(b->system_dir + kFdbAreaFile);
  c.file = b->adx.path;
  if (!b->adx.read) {
    // A board without a file database has no lists to keep.
    if (b->adx.missing) c.detail = "none: no file database";
    else c.not_done(b->adx.why);
    return;
  }
  const std::string& bytes = b->adx.bytes;
  // Division drops a partial record at the end, so the loop never reads past the bytes. Two
  // records and 3 more bytes give whole = 2, and the remainder is reported after the loop.
  const size_t whole = bytes.size() / kFdbAreaSize;
  for (size_t i = 0; i < whole; ++i) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + i * kFdbAreaSize;
    FdbArea a;
    a.area = le16(p + kFdbAreaNumber);
    a.first_entry = le32(p + kFdbAreaFirstEntry);
    a.walk_flags = p[kFdbAreaWalkFlags];
    b->fdb_areas.push_back(a);
  }
  if (bytes.size() % kFdbAreaSize != 0)
    c.fault(std::to_string(bytes.size() % kFdbAreaSize) + " bytes after the last whole record",
            kRepairBackup);
  c.detail = std::to_string(whole) + " areas";
}

// Every menu and item of a loaded menu file lies inside it.
void check_menu_bytes(const MenuFile& file, const MenuLayout& layout, const std::string& path,
                      const std::string& repair, Check* c) {
  const std::string at = path + ": ";
  // A short header or a wrong version ends the check, because every later offset comes from the
  // layout. Faults inside the menus are gathered instead, and the walk goes on to the next menu.
  if (file.size < layout.header_size)
    return c->fault(at + "shorter than its " + std::to_string(layout.header_size) + "-byte header", repair);
  if (menu_word(file, 0) != layout.version)
    return c->fault(at + "version word " + std::to_string(menu_word(file, 0)) + ", " +
                        std::to_string(layout.version) + " expected",
                    repair);
  std::string text;
  for (int m = 0; m < layout.menu_count; ++m) {
    const size_t entry = kMnuMenus + size_t(m) * layout.entry_size;
    const uint16_t items = menu_word(file, entry + kMeItems);
    const uint16_t count = menu_word(file, entry + kMeCount);
    const std::string menu = at + "menu " + std::to_string(m) + ": ";
    if (layout.has_titles) {
      const uint16_t title = menu_word(file, entry + kMeTitle);
      if (title != kMnuNoTitle && !menu_text_at(file, title, &text))
        c->fault(menu + "its title at " + std::to_string(title) + " lies past the end", repair);
    }
    for (uint16_t i = 0; i < count; ++i) {
      // Summed as size_t because the 16-bit start plus the items before this one can pass 65535. A
      // wrapped sum would point back inside the file and hide the fault.
      const size_t item_at = size_t(items) + size_t(i) * layout.item_size;
      MenuItem item;
      if (!read_menu_item(file, layout, item_at, &item)) {
        // Items lie one after another, so once one is past the end the rest are too. They make one
        // fault: with a count of 10 and a failure at i = 7, it reports 3 items.
        c->fault(menu + std::to_string(count - i) + " items past the end of the file", repair);
        break;
      }
      // The raw words are read only after read_menu_item has accepted the item. They tell an item
      // with no prompt (0) from one whose prompt offset is set but leads to no text; the argument
      // works the same way.
      const uint16_t prompt = le16(file.bytes.get() + item_at + layout.item_prompt);
      const uint16_t argument = le16(file.bytes.get() + item_at + layout.item_argument);
      if (prompt != 0 && !item.has_prompt)
        c->fault(menu + "item " + std::to_string(i) + ": its prompt lies past the end", repair);
      if (argument != 0 && !item.has_argument)
        c->fault(menu + "item " + std::to_string(i) + ": its argument lies past the end", repair);
    }
  }
}

void read_menus(Board* b, Report* report) {
  Check& c = report->add("menus");
  const bool old = b->prm.u8(kPrmVersion) == kPrmVersion17;
  const MenuLayout& layout = old ? kOldMenuLayout : kMenuLayout;
  const char* dir = b->prm.str(kPrmLangDir);
  int files = 0;
  for (int i = 0; i < kPrmLanguageFields; ++i) {
    // Language fields are 2 bytes apart, hence 2 * i. An empty one is skipped without ending the
    // loop, so a later language is still checked.
    const char* language = b->prm.str(kPrmLanguage + 2 * size_t(i));
    if (!language || !*language) continue;
    std::string why;
    // The language directory and the name are joined with nothing between them, so the stored
    // directory has to bring its own separator.
    const std::string path = board_path(std::string(dir ? dir : "") + language + ".MNU", &why);
    if (path.empty()) continue;  // the paths check names it
    ++files;
    ReadBoardFile f = read_board_file(path);
    if (!f.read) {
      // A menu file that a language names but the disk lacks is a fault of the board. One that
      // exists but can't be read says nothing about its contents, so it is "not done".
      if (f.missing)
        c.fault(path + ": " + f.why, repair_recompile(b->repair_word));
      else
        c.not_done(path + ": " + f.why);
      continue;
    }
    check_menu_bytes(menu_file_of(f.bytes), layout, path, repair_recompile(b->repair_word), &c);
  }
  c.detail = std::to_string(files) + " files";
}

}  // namespace

// The parameters come first because the version, system directory and language names all come from
// them; without them nothing else is tried. On a version 17 board sysfile, sysmsg and adx stay
// unread, which later checks can tell from their read flag.
void check_board_files(Board* b, Report* report) {
  load_parameters(b, report);
  if (!b->prm_loaded) return;
  if (b->prm.u8(kPrmVersion) == kPrmVersion17) {
    read_old_areas(b, report);
  } else {
    read_file_areas(b, report);
    read_message_areas(b, report);
    read_fdb_areas(b, report);
  }
  read_menus(b, report);
}
