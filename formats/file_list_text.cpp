/*
 * Picks an entry's list lines by its flags, with bare '\n' ends, and separately rewrites such text
 * with CR LF ends.
 */
#include "formats/file_list_text.h"

namespace {

// A longer name is kept whole: 20 characters at width 13 push the description right.
std::string padded(const std::string& name, size_t width) {
  return name.size() >= width ? name : name + std::string(width - name.size(), ' ');
}

bool gives_file_line(const FdbEntry& e) {
  return !e.file_name.empty() && (e.flags & (kFdbFile | kFdbFileAlt)) &&
         !(e.flags & (kFdbNoFileLine | kFdbNoFileLineAlt));
}

}  // namespace

bool file_list_lines(const FdbEntry& e, std::string* extra, std::string* line) {
  extra->clear();
  line->clear();
  // Tested first, so flags 0x81 give no line despite the file bit.
  if (e.flags & kFdbPassedOver) return false;
  if (gives_file_line(e)) {
    if (e.has_extra) *extra = e.extra;
    *line = e.has_desc ? padded(e.file_name, 13) + "  " + e.desc + "\n"
                       : padded(e.file_name, 13) + "    ** No Description **\n";
    return true;
  }
  // A file entry denied its file line can still land here: flags 0x0B give a comment line.
  if (e.flags & kFdbComment) {
    *line = e.has_desc ? e.desc + "\n" : " \n";
    return true;
  }
  return false;
}

void append_dos_text(const std::string& text, std::string* out) {
  for (size_t from = 0; from < text.size();) {
    const size_t nl = text.find('\n', from);
    const size_t end = nl == std::string::npos ? text.size() : nl;
    out->append(text, from, end - from);
    // An unended last piece gains no CR LF: "a\nb" becomes "a\r\nb".
    if (nl == std::string::npos) break;
    out->append("\r\n", 2);
    from = nl + 1;
  }
}
