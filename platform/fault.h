// Test-only I/O fault hook.
//
// Built with WREN_FAULT_INJECTION, every file operation of the platform layer
// (and the index library's block I/O) counts itself; when the environment
// variable WREN_FAULT_AT=k is set, the k-th operation fails with EIO. When
// WREN_FAULT_MARK names a file, that file is created the moment the fault
// fires, so a harness can tell a run that reached its failure point from one
// that ended before it. Without the build option the hook compiles to nothing.
#pragma once

enum FaultOp { FAULT_OPEN, FAULT_READ, FAULT_WRITE, FAULT_SEEK, FAULT_CLOSE, FAULT_RENAME, FAULT_DELETE };

#ifdef WREN_FAULT_INJECTION
// True when this operation is the one to fail; errno is then EIO.
bool fault_hit(FaultOp op);
#else
inline bool fault_hit(FaultOp) { return false; }
#endif
