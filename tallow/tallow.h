// TALLOW's program-wide state: set up by the driver before any section is
// written, read by every section writer.
#pragma once

#include <cstddef>

#include "formats/prm.h"

#include "CBT/cbtree.h"

// The layout TALLOW writes, and its own version.
constexpr unsigned REQUIRED_VERSION = 18;
constexpr const char* TALLOW_VERSION = "2.37";

// The parameter file path "%s.PRM", later reused for the index file names.
constexpr size_t PRM_PATH_SIZE = 80;

extern bool full_listing;    // -V: commented-out lines for unset values too
extern bool show_progress;   // standard output is not a character device
extern bool no_areas;        // -NOS: no FILE AREAS / MESSAGE AREAS
extern bool no_menus;        // -NOM: no menu sections
extern bool noe_switch;      // -NOE: accepted, never consulted
extern bool nou_switch;      // -NOU: accepted, never consulted

extern Prm prm;              // the loaded parameter record, current layout
extern Tree* name_index;     // open area name index, or nullptr
extern char prm_path[PRM_PATH_SIZE];

// The file's layout version (17 or 18).
inline unsigned prm_version() { return prm.u8(PRM_VERSION); }
