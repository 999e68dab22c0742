// The dumpers of wrendump, one per kind of board file. Each prints one JSON
// object a line on standard output: the records in file order (or in the
// order the board reads them), each with its "file", "type" and "offset",
// and at most one error object naming the offset where reading stopped.
//
// Result of every dumper: kDumpWhole, kDumpBroken (an error object was
// printed; a failed read is said on standard error too) or kDumpUnreadable
// (the file could not be opened or read whole; said on standard error).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "wrendump/fields.h"

constexpr int kDumpWhole = 0;
constexpr int kDumpBroken = 1;
constexpr int kDumpUnreadable = 2;

enum DumpKind : int { kKindNone, kKindPrm, kKindSysFile, kKindSysMsg, kKindSystem, kKindUser, kKindFileDb,
                      kKindMenu, kKindIndex, kKindLread, kKindFilesBbs };

// The kind of a file from its name as the board names it; kKindNone if the
// name tells nothing. kind_named takes the --type words.
DumpKind kind_of_name(const std::string& path);
DumpKind kind_named(const std::string& word);
// The --type words, for the usage text.
extern const char* const kKindWords;

int dump_file(DumpKind kind, const std::string& path);

// ---- shared by the dumpers ------------------------------------------------

// {"file": path, "type": type, "offset": offset}.
Json record_head(const std::string& path, const char* type, uint64_t offset);
// Prints the object as one line.
void emit(const Json& obj);
// Prints {"file", "type": "error", "offset", "error": why}; kDumpBroken.
int emit_error(const std::string& path, uint64_t offset, const std::string& why);
// The same for a read that failed with errno `error` (0: EIO): the system's
// text in the object, and said on standard error too.
int emit_read_error(const std::string& path, uint64_t offset, int error);
// "wrendump: HOST-PATH: why" on standard error, the path as a host path.
void say(const std::string& path, const std::string& why);
// Says on standard error that the user file is dumped as user records only;
// kDumpUnreadable.
int refuse_user_file(const std::string& path);

// Opens the file read-only under a shared lock, to be dumped as `kind`;
// nullptr after saying why on standard error. The user file is refused to
// every kind but kKindUser: read any other way, its passwords would show.
FILE* open_input(const std::string& path, uint64_t* size, DumpKind kind);
// The same for a whole file of at most `limit` bytes: 1, or -1 after saying why.
int read_input(const std::string& path, size_t limit, std::string* bytes, DumpKind kind);

int dump_prm(const std::string& path);
int dump_sysfile(const std::string& path);
int dump_sysmsg(const std::string& path);
int dump_system(const std::string& path);
int dump_users(const std::string& path);
int dump_filedb(const std::string& path);
int dump_menu(const std::string& path);
int dump_index(const std::string& path);
int dump_lread(const std::string& path);
int dump_filesbbs(const std::string& path);
