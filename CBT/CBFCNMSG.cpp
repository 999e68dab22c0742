// Function names (cbfcncode).
#include "CBT/cbt_internal.h"

namespace {
// Position is the function code: 1 is cbinit, 6 is cbopen. Insert a name only together with its
// CB_FCN_ constant.
constexpr const char* kFunctions[CB_FCN_LAST + 1] = {
    "no function set", "cbinit",    "cbexit",     "cbclose",   "cbcreate",   "cbflush",
    "cbopen",          "cbhead",    "cbtail",     "cbnext",    "cbprev",     "cbcurr",
    "cbkey",           "cbkeylen",  "cbinsert",   "cbdelete",  "cbmodify",   "cbfind",
    "cbfinditem",      "cbmark",    "cbfindmark", "cbbufcnt",  "cbbufsize",  "cbaddbufs",
    "cbrmbufs",        "cbdepth",   "cbblksize",
};
}  // namespace

// Never indexes outside the table; a number out of range yields the fallback text.
const char* cbfcnmsg(int n) {
  if (n < 0 || n > CB_FCN_LAST) return "Unknown cbt function number";
  return kFunctions[n];
}
