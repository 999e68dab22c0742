// Every path stored in the board (the parameter file's directories and
// files, every area record's paths) lies on a mapped drive and, every symlink on the way
// followed, inside that drive's directory.
#include <cctype>

#include "platform/dos_path.h"
#include "wrencheck/check.h"

namespace {

// A parameter-file text that names a file or directory: one with a drive
// ("C:...") or a backslash; the other texts (modem strings, formats, names)
// are no paths.
bool looks_like_path(const std::string& text) {
  return (text.size() >= 2 && text[1] == ':') || text.find('\\') != std::string::npos;
}

// The setting that maps the drive of `stored`.
std::string drive_setting(const std::string& stored) {
  if (stored.size() >= 2 && stored[1] == ':' && std::isalpha(static_cast<unsigned char>(stored[0]))) {
    const char d = char(std::toupper(static_cast<unsigned char>(stored[0])));
    return std::string("set WREN_DRIVE_") + d + ", or " + d + " = DIR under [drives] in wrenutil.conf";
  }
  return "run from a directory on a mapped drive, or store the path with its drive";
}

void check_path(const std::string& where, const std::string& stored, Check* c, size_t* count) {
  if (stored.empty()) return;
  ++*count;
  std::string why, out;
  if (!dos_board_path(stored, &out, &why))
    return c->fault(where + " " + stored + ": " + why, drive_setting(stored));
  const std::string root = dos_drive_root(out);
  const std::string host = dos_host_path(out);
  if (!root.empty() && !dos_host_inside(host, root))
    c->fault(where + " " + stored + ": leads out of drive " + out.substr(0, 2) + " (" + root + ")",
             "keep it inside " + root + " (a link out of it is refused), or map a drive where it lies");
}

}  // namespace

void check_paths(Board* b, Report* report) {
  if (!b->prm_loaded) return;
  Check& c = report->add("paths");
  size_t count = 0;
  for (const RecordField& field : kPrmFields) {
    if (field.kind != kPrmString) continue;
    for (size_t i = 0; i < field.count; ++i) {
      const char* text = b->prm.str(field.offset + i * field.width);
      if (!text || !looks_like_path(text)) continue;
      const std::string name = field.count == 1 ? field.name : field.name + (" " + std::to_string(i));
      check_path("parameter file " + name, text, &c, &count);
    }
  }
  for (const FileArea& a : b->file_areas)
    for (const auto& [field, stored] : a.paths)
      check_path("file area " + std::to_string(a.number) + " " + field, stored, &c, &count);
  for (const MessageArea& a : b->message_areas)
    check_path("message area " + std::to_string(a.number) + " path", a.path, &c, &count);
  c.detail = std::to_string(count) + " paths";
}
