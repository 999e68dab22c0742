// The file operations a program's run makes, as the kernel saw them
// (strace), for tests of the order in which a run makes its files durable,
// and of how much of each file it reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testkit/run.h"

enum OpKind { kOpWrite, kOpFsync, kOpSyncfs, kOpRename, kOpUnlink, kOpLink };

struct FileOp {
  OpKind kind;
  std::string path;  // absolute: the file written, synced, renamed, removed
  std::string to;    // kOpRename and kOpLink: the new name
};

// True when strace can be run here (else the tests that need it skip).
bool op_trace_available();

// Runs the program as run_program does, under strace, and returns its
// successful file operations in order (those of every thread), with names
// made absolute against the directory each was made in.
RunResult run_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                     std::vector<FileOp>* ops);

// Runs the program as run_traced does and gives, for every file it read,
// the bytes its reads returned in all, by the file's absolute path.
RunResult run_read_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                          std::map<std::string, uint64_t>* bytes_read);

// Runs the program as run_traced does and gives, for every file it moved
// the position of (lseek), how many times it did, by the file's absolute
// path.
RunResult run_seek_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                          std::map<std::string, uint64_t>* seeks);
