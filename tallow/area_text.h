// Line writers shared by the two area sections.
#pragma once

#include <cstdarg>
#include <string>

// One stored (trailing) text as a control line: "\t%s\t%s\n" with the
// keyword and the text up to its first NUL; under -V "%\t%s\n" when the
// keyword or the text is empty. The text is written whole, however long:
// the record reader has already consumed exactly its stored length.
void put_stored_text(const char* keyword, const std::string& bytes);

// printf-style output on standard output.
void put_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An area file that opened but could not be read to its end: the control
// text would be incomplete, so the run ends with "\nCan't read %s file!!\n"
// on standard error and exit status 1.
[[noreturn]] void area_file_unreadable(const char* name);

struct OareaRecord;
// Reads the old-layout file SYSTEMxx.DAT of area number n from the system
// directory: true when all 512 bytes arrived. A file that does not open or
// ends early defines no area; one that opened but failed to read ends the
// run through area_file_unreadable.
bool read_old_area(const std::string& system_path, int n, OareaRecord* rec);

// A parameter-record text that is absent counts as empty.
inline const char* or_empty(const char* text) { return text ? text : ""; }
