// The files TALLOW reads from the board, and how it reports one it could
// not read.
//
// Files named by paths stored in the parameter record (the system path,
// LANGDIR, the NetInfo path, the character set file) lie on a mapped drive
// (dos_board_path). A path refused there is a file that cannot be opened.
// Every board file is read under a shared lock, held for as long as it is
// read, so that no program rewrites it meanwhile; one that another program
// holds exclusively cannot be opened ("in use by another program").
//
// A file the control text needed that could not be opened or read is named
// on standard error, after the message the section gives, as
// "tallow: PATH: reason", and the run, which goes on without it, ends with
// kTallowIncomplete.
#pragma once

#include <cstdio>
#include <string>

#include "tallow/context.h"

// Why a board file could not be opened: the path to name (the host path,
// or the stored one when it was refused) and the reason.
struct FileFailure {
  std::string path;
  std::string reason;
  int error = 0;  // errno of the open (0 for a refused path)
  bool missing() const { return error == ENOENT || error == ENOTDIR; }
};

// The system's text for errno `error`; a held lock is "in use by another
// program".
std::string failure_text(int error);

// "tallow: PATH: reason" on standard error; the run is then incomplete.
void report_failure(const TallowContext& ctx, const std::string& path, const std::string& reason);
void report_failure(const TallowContext& ctx, const FileFailure& failure);

// The path to open for the stored `path`, or "" once it is refused and
// reported.
std::string board_file(const TallowContext& ctx, const std::string& path);

// Opens the stored path `stored` for reading under a shared lock; nullptr
// with *failure filled (nothing reported yet). failure->path is the path to
// name either way, for a read that fails later.
FILE* open_board_read(const std::string& stored, FileFailure* failure);
// The same for a path that is no board path (the parameter file, ENGLISH.MNU
// in the current directory).
FILE* open_read_locked(const std::string& dos_path, FileFailure* failure);
