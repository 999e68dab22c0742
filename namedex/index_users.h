// The one pass of NAMEDEX: every whole user record becomes one index entry.
#pragma once

#include <cstdio>

#include "CBT/cbtree.h"

// Tries the first record and goes back to the start, so that a user file
// that opens but cannot be read (a directory, a failing disk) is refused
// before user.ndx is replaced. 1 readable (also when empty), -1 not.
int user_file_readable(FILE* users);

// Reads the user file from its start, record by record; for each builds the
// key, inserts it into `tree` with the record's byte offset as item (an
// equal key already present is refused and reported) and prints the User
// line. A trailing piece shorter than a record ends the pass. The file is
// read from byte 0 through its descriptor, on two more threads, batches of
// records ahead of the insertions.
// 1 when the file was read to its end, -1 when reading failed.
// *index_failed is set when an insertion failed for any cause but a refused
// equal key (the disk, a damaged tree): the pass goes on, but the index can
// no longer be trusted to hold every user.
int index_users(FILE* users, Tree* tree, bool* index_failed);
