// Many files replaced together, each keeping the file it replaces under a
// backup name beside it (a list and its previous list). A replacement on its
// own (replace_commit) waits for the disk at every step; a batch waits three
// times for all of its files, on each file system they are on.
//
// A file joins the batch open (batch_open): its temporary file and the file
// it replaces are locked, as replace_open_fd does. The caller writes the new
// bytes to file.fd (write_whole) and may read the file they replace through
// file.final_fd. batch_add then gives the replaced file its backup: a second
// name (a hard link) under the temporary name of the backup name, or a copy
// where the file system has no links. Nothing has a new name yet. When the
// batch is full (at the next batch_open) or at batch_commit, the files it
// holds are committed in steps, each of which waits for the one before and
// is not taken for a file that failed in it:
//
//   1. the file systems of the files are forced to the disk (syncfs; should
//      that fail, each file is forced on its own, to learn which failed);
//   2. every backup is renamed from its temporary name to the backup name;
//   3. the file systems are forced again;
//   4. every new file is renamed over its final name;
//   5. the file systems are forced once more;
//   6. only then does an older file under the backup name go, for a file
//      that had nothing to back up.
//
// What a run killed at each point (a power cut included) leaves, and the
// next run makes of it:
//   - before 2: every final and backup name as before; the temporary files
//     are left over, and the next run removes them (the link of a backup by
//     its next batch_add, which finds the replaced file with two names).
//   - after 2, before 4: a backup name may already hold the file still
//     under its final name (a second name of it, or a copy; its bytes on
//     the disk since 1): the next run keeps such a second name as it is
//     (backup_in_place) and makes a copy anew.
//   - after 4: the new file under its final name, or (before 5 is on the
//     disk) the replaced one still; never an empty or cut file, as its
//     bytes were forced in step 1.
//   - after 5, before 6: an older file under the backup name of a file that
//     had nothing to back up is still there; the next run, finding the new
//     file the same, leaves it.
// So at every instant every replaced file is whole under its final name or
// its backup name, and no file has fewer of its versions than before.
//
// A failure fails its file alone: it is reported (report), the file and its
// backup name keep what they held, and the other files go on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/replace_file.h"

// What became of a file of the batch, as report is told it.
enum BatchStatus : int {
  // Committed: the new file is under its final name and on the disk, the
  // replaced one under the backup name.
  kBatchOk = 0,
  kBatchFileFailed,    // the new file could not be forced or renamed: `file` says why
  kBatchBackupFailed,  // the backup could not be made, forced or renamed: `backup` says why
  // Something is under the final name that the replacement could not lock
  // (not a regular file, or not one it may write): it is not backed up.
  kBatchNotLocked,
  kBatchOtherNames,     // the replaced file has names besides its own and the backup's (hard links)
  kBatchNamesUnknown,   // how many names the replaced file has could not be told: errno in `error`
  kBatchBackupNotSynced,  // the backups renamed could not be forced to the disk: errno in `error`
  kBatchFileNotSynced,    // the new files renamed could not be forced to the disk: errno in `error`
  // The new file is in place, but the older file under the backup name,
  // with nothing to back up, could not be removed: errno in `error`.
  kBatchOlderBackupKept,
};

// One file of the batch.
struct BackedUpFile {
  long tag = 0;             // the caller's, to tell its files apart in reports
  std::string backup_name;  // DOS path; the final name is file.path
  ReplaceFile file;         // the new file
  ReplaceFile backup;       // the replaced file for the backup name: a second name of it, or a copy
  int status = kBatchOk;
  int error = 0;
  // The batch's own.
  bool has_backup = false;       // `backup` is open; else an older file under the backup name goes
  bool backup_in_place = false;  // the backup name names the replaced file already
  bool failed = false;           // given up (reported)
  bool renamed = false;          // the new file has its final name
};

struct BackedUpReplacements {
  std::vector<std::unique_ptr<BackedUpFile>> files;  // added, waiting for the commit
  // Told of each failure as it happens, and of each file committed.
  std::function<void(const BackedUpFile&)> report;
  // How many descriptors the waiting files may hold: the process's limit
  // of open files (its soft limit raised to the hard one when that helps)
  // less a few for the rest of the run. Set by the first batch_open. A
  // waiting file holds four (its new file, the file it replaces, their
  // directory, the older backup), and only three once the budget runs
  // short, so every file of a
  // run waits in one batch unless the limit is low; a file that would
  // still not fit commits the batch first.
  size_t fd_budget = 0;
  size_t fds_held = 0;     // by the files waiting
  bool fds_short = false;  // the older backups are let go, to the commit
};

// Opens the replacement of `name` in f->file (replace_open_fd, its
// temporary name exact_temp_name), whose replaced file is to be kept as
// `backup_name`. A full batch is committed first, and so is one that holds
// the file under another name (the replacement meets its lock). 1, or -1
// with f->file's status and error.
int batch_open(BackedUpReplacements* b, BackedUpFile* f, const std::string& name, const std::string& backup_name);

// Adds `f`, its new bytes written, to the batch: the file it replaces, if
// any, gets its backup (see the top); a backup name that names it already
// is kept. 1; or -1 after reporting why the file cannot be backed up (its
// status), with the replacement given up.
int batch_add(BackedUpReplacements* b, std::unique_ptr<BackedUpFile> f);

// Commits the files waiting (see the top), reporting what becomes of each,
// and empties the batch.
void batch_commit(BackedUpReplacements* b);
