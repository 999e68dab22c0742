// The steps of a replacement (replace_file.h) taken one at a time, and the
// ways to open one with the bytes of a file already there: what
// batch_replace.cpp builds its batch from. Programs use replace_file.h and
// batch_replace.h instead.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/replace_file.h"

// replace_commit without forcing the directory, which the caller does once
// for many renames (replace_sync first unless the bytes are known to be on
// the disk: `synced`). 1, or -1 with status and error after the
// replacement is given up.
int replace_rename(ReplaceFile* r);

// Takes the final file's descriptor, and with it its lock, out of the
// replacement before replace_rename: the caller closes it afterwards (-1:
// there is none), with many others (close_many.h).
int replace_take_final(ReplaceFile* r);

// Lets the directory the replacement holds go (replace_file.h, dir_fd):
// its names are reached by their paths from then on.
void replace_release_dir(ReplaceFile* r);

// Opens the replacement of `to` (replace_open_fd) and writes into it a copy of
// the bytes of `from`, still to be committed. 1, or -1 with status and error
// (kReplaceFailed also when `from` cannot be read) after the replacement is
// given up; `to` is then as it was.
int replace_open_copy(ReplaceFile* r, const std::string& from, const std::string& to);
// The same with the file still under the final name of the open replacement
// `from` as the source: read through the descriptor that holds its lock,
// so it is neither looked up nor opened again; without one (no file, or
// none that could be locked) -1 with EBADF, nothing copied.
int replace_open_copy_of(ReplaceFile* r, const ReplaceFile& from, const std::string& to);
// The same without copying: the new bytes of `to` are the very file under
// the final name of `from`, given a second name (a hard link) as the
// temporary file of `to`. Only for a regular file that `from` holds locked
// and that has no other name (else a change through one name would show
// through the other): a leftover link a stopped run gave it is removed
// first. 1 done; 0 when it cannot be so (no such file, or the file system
// has no links), with nothing changed, for the caller to copy instead; -1
// with status and error after the replacement is given up. The temporary
// file's descriptor is `from`'s own (fd_borrowed): `from` is given up or
// committed after `r`. `held` is what fstat of from.final_fd has just
// told the caller: the file is not looked at again.
int replace_open_link_of(ReplaceFile* r, const ReplaceFile& from, const struct stat& held, const std::string& to);
// Whether `to` already names the file under the final name of `from`: what
// a run stopped between linking it and renaming `from` leaves.
bool replace_names_final_of(const ReplaceFile& from, const std::string& to);
