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

// Holds the directory that the final name `dos_path` lies in for the
// replacement `r` is about to open (replace_open_fd then works from it),
// and tells what it is (fstat) in *st. 1, or -1 when it cannot be held
// (the replacement then looks its names up as it opens).
int replace_hold_dir_of(ReplaceFile* r, const std::string& dos_path, struct stat* st);

// Lets the temporary file's descriptor go once its bytes are written, so
// that many replacements waiting together hold fewer: only while the lock
// of the final file (final_fd) keeps other runs away from both names and
// the directory is held, from which the file is reached again (and checked
// to be the one made) when it must be forced on its own or removed. 1 let
// go, 0 kept.
int replace_let_temp_go(ReplaceFile* r);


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
// Whether host path `host`, a name beside the final name of `r`, names
// (not followed) the file `st` describes: looked at from the directory `r`
// holds when the name lies in it, so a change of a name on the way to it
// leads nowhere else.
bool replace_names_beside(const ReplaceFile& r, const std::string& host, const struct stat& st);
// The file under the final name of `r` held open (O_PATH: nothing of it
// opened or read), reached as the replacement reaches it; -1 with errno.
int replace_hold_final(const ReplaceFile& r);

// A file under a name beside a replacement's final name, found while the
// replacement is open and removed only after it is committed (an older
// backup with nothing to back up now): reached from the directory it was
// found in, held open, and removed only while its name still names it.
struct FileBeside {
  int dir = -1;      // the directory, held open (dir_handle.h); -1: nothing found
  std::string host;  // its host path
  dev_t dev = 0;     // the file found
  ino_t ino = 0;
  FileBeside() = default;
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  ~FileBeside();
};
// Looks for `dos_name` beside the final name of the open replacement `r`,
// from the directory `r` holds when it is the name's, else from its own,
// opened inside the drive (a symlink to nothing is nothing). 1 found, 0
// nothing there, -1 with errno.
int replace_find_beside(const ReplaceFile& r, const std::string& dos_name, FileBeside* f);
// Removes what replace_find_beside found, when its name still names it.
// 1 removed, gone already, or nothing found; -1 with errno (EBUSY: the
// name holds another file now, which stays).
int replace_remove_beside(FileBeside* f);
