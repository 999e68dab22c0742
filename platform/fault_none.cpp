// The fault hook of every build but the test-only faulty ones: nothing fails.
// Linked in place of fault.cpp, so the layers above are compiled once.
#include "platform/fault.h"

bool fault_hit(FaultOp) { return false; }
bool fault_hit(FaultOp, FILE*) { return false; }
bool fault_alloc_hit() { return false; }
bool fault_thread_hit() { return false; }
size_t fault_tear(size_t n) { return n; }
void fault_stream_error(FILE*) {}
