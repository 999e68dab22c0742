// Line writers shared by the two area sections.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tallow/context.h"

// One stored (trailing) text as a control line: "\t%s\t%s\n" with the
// keyword and the text up to its first NUL; under -V "%\t%s\n" when the
// keyword or the text is empty. The text is written whole, however long:
// the record reader has already consumed exactly its stored length.
void put_stored_text(const TallowContext& ctx, const char* keyword, const std::string& bytes);

// An area file that opened but could not be read to its end: the control
// text would be incomplete, so the run is to end with exit status 1. Writes
// "\nCan't read %s file!!\n" on standard error, after what the control text
// holds so far, then "tallow: HOST_PATH: reason" with errno `error`, and
// returns -1 for the writer to pass up; nothing more may be written.
int area_file_unreadable(const TallowContext& ctx, const char* name, const std::string& host_path, int error);

// Makes the open area file `f` read through `buffer` (64 KiB; the stream's
// own 4 KiB cost a read call every few records). `buffer` must outlive
// the stream's last use, its close included.
void read_in_pieces(FILE* f, std::vector<char>* buffer);

struct OareaRecord;
// Reads the old-layout file SYSTEMxx.DAT of area number n from the system
// directory, under a shared lock: 1 when all 512 bytes arrived; 0 when there
// is no such file or it ends early, so it defines no area, or when it could
// not be opened (reported: report_failure); -1 when it opened but failed to
// read (area_file_unreadable has spoken).
int read_old_area(const TallowContext& ctx, const std::string& system_path, int n, OareaRecord* rec);

// A parameter-record text that is absent counts as empty.
inline const char* or_empty(const char* text) { return text ? text : ""; }
