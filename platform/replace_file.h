// Replacing a file as a whole, so that no interruption ever leaves it cut.
//
// The new bytes go to a temporary file beside the final one, named after it
// with ".tmp" added ("FILES.BBS" -> "FILES.BBS.tmp"). Once they are all
// written they are flushed and forced to the disk, the temporary file is
// renamed over the final name and the directory is forced to the disk too.
// Until that rename the previous file stays whole and in place; a run that
// fails removes its temporary file, and one that was killed leaves it to be
// overwritten by the next run. A symlink under the final name is replaced,
// never written through.
//
// Each replacement is one run's alone: the final file (when it exists and is
// a regular file that can be opened for writing) and the temporary file are
// locked exclusively from replace_open to the end of the replacement; a
// second run that meets either lock is refused before it changes anything.
//
// Many replacements committed together, each keeping the file it replaces
// as a backup, are batch_replace.h's; the steps it takes one at a time are
// in replace_steps.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

enum ReplaceStatus : int {
  kReplaceOk = 0,
  kReplaceInUse,   // another run holds the final or the temporary file
  kReplaceFailed,  // a file operation failed: errno in `error`
  kReplaceRefused,  // the names are not fit to be replaced: `why`, errno in `error`
};

struct ReplaceFile {
  std::string path;  // the final name (DOS path)
  std::string temp;  // the temporary name beside it
  // Both as host paths, found once when the replacement opens: the
  // replacement keeps to the names it locked.
  std::string host, host_temp;
  FILE* f = nullptr;  // the temporary file as a stream (replace_open only)
  int fd = -1;        // the temporary file, open for writing (behind f too)
  int final_fd = -1;  // holds the final file's lock; open for reading too
  unsigned final_mode = 0;    // its permission bits, when final_fd holds it
  unsigned final_uid = 0, final_gid = 0;  // and its owner and group
  uint64_t final_size = 0;  // and its size when it was locked
  bool followed = false;  // the final name is a symlink: `host` is its target
  bool final_exists = false;  // something is under the final name (a symlink to nothing is not)
  int status = kReplaceOk;
  int error = 0;
  std::string why;  // kReplaceRefused: what is wrong with the names
  bool done = false;  // renamed into place, or given up
  bool synced = false;  // the temporary file's bytes are on the disk
  // The commit failed after the rename: the new file is under the final
  // name, but its directory could not be forced to the disk.
  bool in_place = false;
  // The temporary file is made under exactly the name replace_temp_name
  // gives, beside the final file, without listing the directory for a
  // leftover spelled in another letter case (which is then removed as any
  // leftover is). For a caller whose temporary names are always spelled
  // alike.
  bool exact_temp_name = false;
  // fd is the final file of another replacement, given a second name as
  // this one's temporary file (replace_open_link_of): that one holds its
  // lock and closes it, and must outlive this one.
  bool fd_borrowed = false;
  // The temporary file as made (device and inode): the name is checked
  // against it before the rename, never taken on trust.
  dev_t temp_dev = 0;
  ino_t temp_ino = 0;
  // The directory of both names, held open (dir_handle.h) when the final
  // name was found as spelled and is a regular file there: every later
  // operation on the two names is made from it, and it lies inside the
  // drive, so they do too. -1: they are reached by their host paths.
  int dir_fd = -1;
  std::string dir_host;  // the host directory dir_fd was opened for
  // dir_fd is another replacement's (replace_open_link_of), beside it: that
  // one closes it, and must outlive this one.
  bool dir_borrowed = false;

  ReplaceFile() = default;
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;
  ~ReplaceFile();  // gives an unfinished replacement up
};

// The temporary name of a replacement of `dos_path`.
std::string replace_temp_name(const std::string& dos_path);

// Takes both locks and creates the temporary file empty (a leftover from a
// killed run is overwritten), with the permission bits of the final file
// when there is one. 1, or -1 with status and error.
int replace_open(ReplaceFile* r, const std::string& dos_path);
// The same without a stream: the bytes go to fd (write_whole), as many
// replacements that wait together need no buffer each.
int replace_open_fd(ReplaceFile* r, const std::string& dos_path);

// Writes all `n` bytes to `fd` through the platform's write, going on after
// a short write. True when all were written, else false with errno.
bool write_whole(int fd, const void* buf, size_t n);

// Forces the temporary file's bytes to the disk, so that a full disk shows
// before anything else changes. 1, or -1 with status and error after the
// replacement is given up.
int replace_sync(ReplaceFile* r);

// Forces the temporary file's bytes to the disk (unless replace_sync did),
// renames it over the final name and forces the directory (a failure of
// that last step, after the rename, is not one of the replacement). 1, or
// -1 with status and error after the temporary file is removed and the
// final file left as it was (but see in_place). A temporary name that no
// longer names the file this replacement made (another program put
// something else there) is refused, never renamed into place.
int replace_commit(ReplaceFile* r);

// Why a replacement failed, for a message: what is wrong with the names
// (kReplaceRefused) and the system's text for `error`.
std::string replace_reason(const ReplaceFile& r);

// Gives the replacement up: removes the temporary file and lets the locks
// go. errno is kept. Nothing happens after a commit.
void replace_abandon(ReplaceFile* r);
