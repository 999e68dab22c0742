// The board's user file as the checks and the dumps read it: which file it
// is, and which bytes of its records may hold a password. Shared with
// wrendump, which shows records where cbtcheck shows keys; neither ever
// shows a password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// True when `path` names the board's user file: its name, or the name of
// the file it resolves to (symlinks followed), is USER.DAT or USER.OLD in
// any letter case, or it is the same file as the USER.DAT or USER.OLD beside
// either. `fd` is the file as opened (-1: look it up by name). Read as
// anything but user records, its passwords would show.
bool is_user_file(const std::string& path, int fd = -1);

// Byte ranges [first, second) within a record.
using ByteRanges = std::vector<std::pair<size_t, size_t>>;

// The bytes of every record of a user file of `file_size` bytes that may
// hold a password: its own `pwd` and, when the file ends in a piece of r
// bytes, the bytes where a record's `pwd` would lie were the records to
// begin at r instead of 0 (a file shifted by a header of r bytes, not cut
// short), which may run over into the next record. A file both shifted and
// cut back to whole records is not told from an unshifted one.
ByteRanges usr_password_places(uint64_t file_size);

// Whether [from, to) shares a byte with any of the ranges.
bool ranges_touch(const ByteRanges& ranges, size_t from, size_t to);
