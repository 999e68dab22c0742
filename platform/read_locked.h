// Opening the board's files for reading only, under a shared lock, so that
// a check or a dump never reads a file while a program is rewriting it.
//
// The lock is an open-file-description read lock on the whole file (a
// process-associated one where the system has none); the writers of the
// suite take the exclusive kind on the same files. It goes with the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Opens a DOS path for reading and takes the shared lock. The stream, or
// nullptr with *why the reason (the system's text, or that a writer holds
// the file). *size gets the file's size. A directory, FIFO, device or socket
// is refused without blocking on it.
FILE* open_locked(const std::string& dos_path, uint64_t* size, std::string* why);

// The whole file through open_locked: 1; 0 when it is larger than `limit`
// bytes (*why "larger than N MiB"); -1 when it cannot be read, with *why.
int read_locked(const std::string& dos_path, size_t limit, std::string* bytes, std::string* why);
// The same for a file open_locked has opened, of that size; closes it.
int read_opened(FILE* f, uint64_t size, size_t limit, std::string* bytes, std::string* why);
