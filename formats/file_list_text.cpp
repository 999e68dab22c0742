#include "formats/file_list_text.h"

namespace {

bool gives_file_line(const FdbEntry& e) {
  return !e.file_name.empty() && (e.flags & (kFdbFile | kFdbFileAlt)) &&
         !(e.flags & (kFdbNoFileLine | kFdbNoFileLineAlt));
}

}  // namespace

// Made in place, so that strings the caller keeps from entry to entry take
// no new room.
bool file_list_lines(const FdbEntry& e, std::string* extra, std::string* line) {
  extra->clear();
  line->clear();
  if (e.flags & kFdbPassedOver) return false;
  if (gives_file_line(e)) {
    if (e.has_extra) extra->assign(e.extra);
    // The name padded to 13 columns.
    line->assign(e.file_name);
    if (line->size() < 13) line->append(13 - line->size(), ' ');
    if (e.has_desc) {
      line->append("  ", 2);
      line->append(e.desc);
      line->push_back('\n');
    } else {
      line->append("    ** No Description **\n");
    }
    return true;
  }
  if (e.flags & kFdbComment) {
    if (e.has_desc) {
      line->assign(e.desc);
      line->push_back('\n');
    } else {
      line->assign(" \n");
    }
    return true;
  }
  return false;
}

void append_dos_text(const std::string& text, std::string* out) {
  for (size_t from = 0; from < text.size();) {
    const size_t nl = text.find('\n', from);
    const size_t end = nl == std::string::npos ? text.size() : nl;
    out->append(text, from, end - from);
    if (nl == std::string::npos) break;
    out->append("\r\n", 2);
    from = nl + 1;
  }
}
