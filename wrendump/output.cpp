// What every dumper shares: the object head, the error object, opening.
#include <cerrno>
#include <cstdio>

#include "formats/user_file.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/read_locked.h"
#include "wrendump/dump.h"

namespace {

struct KindName {
  const char* word;
  DumpKind kind;
};
// These words are listed again in kKindWords for the usage text, so a new kind needs both.
constexpr KindName kKinds[] = {
    {"prm", kKindPrm},   {"sysfile", kKindSysFile}, {"sysmsg", kKindSysMsg}, {"system", kKindSystem},
    {"user", kKindUser}, {"filedb", kKindFileDb},   {"menu", kKindMenu},     {"index", kKindIndex},
    {"lread", kKindLread}, {"filesbbs", kKindFilesBbs},
};

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool ends_with(const std::string& s, const char* tail) {
  const std::string t = tail;
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Takes lower-case digits only, which suffices because base_name has lowered the name.
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string base_name(const std::string& path) { return lower(path.substr(dos_dir_part(path).size())); }

}  // namespace

const char* const kKindWords = "prm, sysfile, sysmsg, system, user, filedb, menu, index, lread, filesbbs";

DumpKind kind_named(const std::string& word) {
  for (const KindName& k : kKinds)
    if (word == k.word) return k.kind;
  return kKindNone;
}

// Compares the lowered name without its directory, so case never matters. The length of 12 is
// "system", two hex digits and ".dat", as in system0a.dat; a name with one or three digits fails.
DumpKind kind_of_name(const std::string& path) {
  const std::string base = base_name(path);
  if (ends_with(base, ".prm")) return kKindPrm;
  if (base == "sysfile.dat") return kKindSysFile;
  if (base == "sysmsg.dat") return kKindSysMsg;
  if (base.size() == 12 && base.compare(0, 6, "system") == 0 && is_hex(base[6]) && is_hex(base[7]) &&
      ends_with(base, ".dat"))
    return kKindSystem;
  if (base == "user.dat" || base == "user.old") return kKindUser;
  if (base == "filesbbs.dat" || base == "filesbbs.adx") return kKindFileDb;
  if (ends_with(base, ".mnu")) return kKindMenu;
  if (ends_with(base, ".fdx") || ends_with(base, ".mdx") || ends_with(base, ".ndx")) return kKindIndex;
  if (base == "lread.dat") return kKindLread;
  if (base == "files.bbs") return kKindFilesBbs;
  return kKindNone;
}

// Flushing stdout first keeps the message after the records already printed when both streams go
// to the same place.
void say(const std::string& path, const std::string& why) {
  std::fflush(stdout);
  std::fprintf(stderr, "wrendump: %s: %s\n", dos_host_path(path).c_str(), why.c_str());
}

int refuse_user_file(const std::string& path) {
  say(path, "the user file, dumped as user records only (read any other way, its passwords would show)");
  return kDumpUnreadable;
}

// The user file check comes before the dispatch, so a forced kind cannot send that file to another
// dumper. kKindNone falls out of the switch as unreadable.
int dump_file(DumpKind kind, const std::string& path) {
  if (kind != kKindUser && is_user_file(path)) return refuse_user_file(path);
  switch (kind) {
    case kKindPrm: return dump_prm(path);
    case kKindSysFile: return dump_sysfile(path);
    case kKindSysMsg: return dump_sysmsg(path);
    case kKindSystem: return dump_system(path);
    case kKindUser: return dump_users(path);
    case kKindFileDb: return dump_filedb(path);
    case kKindMenu: return dump_menu(path);
    case kKindIndex: return dump_index(path);
    case kKindLread: return dump_lread(path);
    case kKindFilesBbs: return dump_filesbbs(path);
    case kKindNone: break;
  }
  return kDumpUnreadable;
}

// Json keeps insertion order, so these three keys lead every object that starts here, ahead of
// whatever the caller adds.
Json record_head(const std::string& path, const char* type, uint64_t offset) {
  Json obj = Json::object();
  obj["file"] = cp437_utf8(path);
  obj["type"] = type;
  obj["offset"] = offset;
  return obj;
}

// An indent of -1 puts the object on one line, and line breaks within strings are escaped, so one
// object stays one line. The replace handler substitutes invalid UTF-8 where the default would
// throw.
void emit(const Json& obj) {
  const std::string line = obj.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// The error object goes to stdout among the records; the status is returned so that a caller can
// pass it straight on.
int emit_error(const std::string& path, uint64_t offset, const std::string& why) {
  Json obj = record_head(path, "error", offset);
  obj["error"] = why;
  emit(obj);
  return kDumpBroken;
}

// Reports twice, as an object on stdout and as a message on stderr. An error of 0, a read that
// failed without an errno, is shown as EIO.
int emit_read_error(const std::string& path, uint64_t offset, int error) {
  const std::string why = dos_strerror(error ? error : EIO);
  emit_error(path, offset, why);
  say(path, why + " (reading at offset " + std::to_string(offset) + ")");
  return kDumpBroken;
}

// On success the caller owns the open file; on nullptr the reason has already been printed, so the
// caller need not say more.
FILE* open_input(const std::string& path, uint64_t* size, DumpKind kind) {
  std::string why;
  FILE* f = open_locked(path, size, &why);
  if (!f) {
    say(path, why);
    return nullptr;
  }
  // Asked again, now of the open descriptor: the path may have come to name another file since
  // dump_file looked.
  if (kind != kKindUser && is_user_file(path, fileno(f))) {
    dos_fclose(f);
    refuse_user_file(path);
    return nullptr;
  }
  return f;
}

// Returns 1 with the contents in *bytes, or -1 once the reason has been said, whether opening or
// reading failed.
int read_input(const std::string& path, size_t limit, std::string* bytes, DumpKind kind) {
  uint64_t size = 0;
  FILE* f = open_input(path, &size, kind);
  if (!f) return -1;
  std::string why;
  if (read_opened(f, size, limit, bytes, &why) == 1) return 1;
  say(path, why);
  return -1;
}
