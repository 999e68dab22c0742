// DELVE's program-wide state (delve.h), set once by the command line and the
// parameter file before any area is done.
#include "delve/delve.h"

bool full_mode = false;
std::string system_dir;
bool area_failed = false;
