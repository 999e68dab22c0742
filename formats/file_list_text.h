// The lines FILES.BBS gets for one entry of the file database, as DELVE
// writes them, and the DOS text form they take in the file. DELVE writes
// them; wrencheck compares a list on the disk with them.
#pragma once

#include <string>

#include "formats/file_db.h"

// The lines one entry gives, in host form ('\n' line ends): `extra` its
// extra text (when the walk read it; FILES.BBS alone shows it), `line` its
// file or comment line (FILES.BBS and DELVE's console). False when the entry
// gives no line at all (passed over, or neither a file nor a comment).
bool file_list_lines(const FdbEntry& e, std::string* extra, std::string* line);

// Appends `text` to *out in DOS text form: every '\n' goes out as CR LF.
void append_dos_text(const std::string& text, std::string* out);
