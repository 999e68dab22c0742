// Test-only fault hook.
//
// In the faulty builds every file operation of the platform layer
// (and the index library's block I/O) counts itself; when the environment
// variable WREN_FAULT_AT=k is set, the k-th operation fails with EIO. In the
// same way every allocation made through fault_new / fault_new_array (the
// allocations that have an out-of-memory path) counts itself, and with
// WREN_FAULT_ALLOC_AT=k the k-th one fails with ENOMEM. When WREN_FAULT_MARK
// names a file, that file is created the moment a fault fires, holding the
// name of the failed operation ("read", "alloc", ...), so a harness can tell
// a run that reached its failure point from one that ended before it. A
// failed stream operation also sets the stream's error indicator, as a real
// one does.
//
// Two more modes test runs that end the way they end on a board:
// WREN_FAULT_KILL_AT=k stops the process with SIGKILL at the k-th file
// operation (a power cut, a killed job), leaving the mark first;
// WREN_FAULT_TEAR_AT=k tears the k-th write: part of its bytes reach the
// file, then it fails with ENOSPC, as on a full disk. WREN_FAULT_RUN_AT=k
// runs the shell command in WREN_FAULT_RUN just before the k-th file
// operation, then goes on: another program acting at that instant.
// WREN_FAULT_THREAD_AT=k fails the k-th start of a thread and every one
// after it, as a system out of threads refuses them (std::thread throws
// std::system_error): the code that falls back to doing the work itself
// then runs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>

enum FaultOp {
  kFaultOpen,
  kFaultRead,
  kFaultWrite,
  kFaultSeek,
  kFaultClose,
  kFaultRename,
  kFaultDelete,
  kFaultSync,
  kFaultLock,
  kFaultTruncate,
  kFaultSyncDir,  // a directory forced to the disk, after a rename in it
};

// Two implementations, chosen at link time: fault_real.cpp (the library
// platform_fault_real) counts and fails as described above, fault_none.cpp
// (platform_fault_none) never fails. Every executable links exactly one.
//
// True when this operation is the one to fail; errno is then EIO.
bool fault_hit(FaultOp op);
// fault_hit for an operation on a stream: a hit also sets ferror(f).
bool fault_hit(FaultOp op, FILE* f);
// True when this allocation is the one to fail; errno is then ENOMEM.
bool fault_alloc_hit();
// Asked just before a thread is started: true when the start is to fail
// (errno EAGAIN); the caller takes the path of a std::system_error.
bool fault_thread_hit();
// For a write of n bytes, called after fault_hit: the number of bytes to
// write before failing with ENOSPC when this write is the one to tear
// (fewer than n), otherwise n.
size_t fault_tear(size_t n);
// Sets ferror(f), as a failed stream write does.
void fault_stream_error(FILE* f);

// new (std::nothrow), through the allocation counter: null when it fails.
template <class T, class... Args>
T* fault_new(Args&&... args) {
  if (fault_alloc_hit()) return nullptr;
  return new (std::nothrow) T(std::forward<Args>(args)...);
}
template <class T>
T* fault_new_array(size_t count) {
  if (fault_alloc_hit()) return nullptr;
  return new (std::nothrow) T[count];
}
