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
#pragma once

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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
  // Set by a caller whose temporary names are always spelled alike (DELVE's
  // FILES.BBS.tmp and FILES.BAK.tmp): the name is used as spelled beside the
  // final file, where otherwise a leftover spelled in another letter case is
  // looked for, which lists the directory.
  bool temp_as_spelled = false;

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

// For many replacements committed together (DELVE's lists): replace_flush
// hands the temporary file's bytes to the system; replace_sync_fs then
// forces them to the disk for all of them at once, and replace_rename is
// replace_commit without forcing the directory, which the caller does once
// for all the renames (replace_sync_fs again). replace_flush and
// replace_rename: 1, or -1 with status and error after the replacement is
// given up.
int replace_flush(ReplaceFile* r);
int replace_rename(ReplaceFile* r);

// Takes the final file's descriptor, and with it its lock, out of the
// replacement before replace_rename: the caller closes it afterwards (-1:
// there is none). The last close of a file that was renamed over frees its
// blocks, which on a disk that discards freed blocks waits for the disk:
// many of them are better closed together (close_all).
int replace_take_final(ReplaceFile* r);

// Closes every descriptor in fds, on several threads when there are many,
// and empties fds. Their close results are not looked at: each is a file
// already replaced, with nothing left to write.
void close_all(std::vector<int>* fds);
// The same while the caller goes on: start_closing takes the descriptors
// and closes them on threads of their own; finish_closing (or the end of
// the Closing) waits until all are closed.
struct Closing {
  std::vector<int> fds;
  std::vector<std::thread> threads;
  Closing() = default;
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;
  ~Closing();
};
void start_closing(std::vector<int>* fds, Closing* c);
void finish_closing(Closing* c);

// Forces everything written to the file system that holds the open file
// `fd` to the disk, files and directories alike (syncfs): one wait for many
// replacements, where an fsync each waits for the disk each time. 0, or -1
// with errno. A failure may be another writer's, so the caller then forces
// its own files one by one (replace_sync) to learn which, if any, failed.
// Linux reports the write-back failures of the file system here from 5.8 on.
int replace_sync_fs(int fd);

// Marks a replacement's bytes as on the disk after replace_sync_fs.
inline void replace_mark_synced(ReplaceFile* r) { r->synced = true; }

// Why a replacement failed, for a message: what is wrong with the names
// (kReplaceRefused) and the system's text for `error`.
std::string replace_reason(const ReplaceFile& r);

// Gives the replacement up: removes the temporary file and lets the locks
// go. errno is kept. Nothing happens after a commit.
void replace_abandon(ReplaceFile* r);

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
// with status and error after the replacement is given up.
int replace_open_link_of(ReplaceFile* r, const ReplaceFile& from, const std::string& to);
// Whether `to` already names the file under the final name of `from`: what
// a run stopped between linking it and renaming `from` leaves.
bool replace_names_final_of(const ReplaceFile& from, const std::string& to);
