// The steps of one area's FILES.BBS that the walk drives: an entry's lines,
// and the console note when the walk ends early.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/file_db.h"

// FILES.BBS as it is written; the first failed write ends the list. Lines
// are held back and written in large pieces. With `old_fd` (the list
// already there, open for reading) and `same` set, the pieces are compared
// with it instead as long as they match, and written only from the first
// one that does not (with the old list's bytes before it): a list that
// comes out the same is never written.
struct ListFile {
  int fd = -1;
  std::string held;  // lines not yet written, in DOS text form
  int error = 0;     // errno of the first failed write
  int old_fd = -1;
  uint64_t old_size = 0;  // the old list's size when it was locked
  bool same = false;      // every byte so far is the old list's
  uint64_t at = 0;        // bytes of the list so far
  std::string extra, line;  // an entry's lines, their room kept for the next
};

// Writes what the list holds back; 1, or -1 with list->error set.
int flush_list(ListFile* list);

// The lines one entry gives: its extra text (when read) to FILES.BBS alone,
// its file or comment line to FILES.BBS in DOS text form and to the console.
// 1, or -1 with list->error set.
int write_list_entry(ListFile* list, const FdbEntry& e);

// Why a walk ended early (fdb_status), on the console; the list written so
// far stays. Silent for a normal end.
void report_walk_end(uint16_t area, const std::string& dat_name);
// The same in a few words, for the error stream.
std::string walk_end_reason(uint16_t area);
