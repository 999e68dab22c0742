// One TALLOW run: the switches, the parameter record, the open area name
// index and the stream the control text goes to. The driver sets it up and
// hands it by reference to every section writer; nothing of a run lives in
// program-wide variables, so a run can follow another in the same process.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/version.h"
#include "formats/prm.h"

#include "CBT/cbtree.h"

// The layout TALLOW writes, and its own version.
constexpr unsigned kRequiredVersion = 18;
constexpr const char* kTallowVersion = kWrenVersion;  // part of the output bytes

// Longest parameter file path ("%s.PRM") and index file path
// ("<system path>NAME.FDX"), with the terminator.
constexpr size_t kPrmPathSize = 80;

// An absent text (nullptr, as Prm::str gives for an unset string field) as
// the empty one.
inline const char* text_or_blank(const char* text) { return text ? text : ""; }

struct TallowOptions {
  bool full_listing = false;   // -V: commented-out lines for unset values too
  bool show_progress = false;  // progress messages on standard error
  bool no_areas = false;       // -NOS: no FILE AREAS / MESSAGE AREAS
  bool no_menus = false;       // -NOM: no menu sections
  bool noe_switch = false;     // -NOE: accepted, never consulted
  bool nou_switch = false;     // -NOU: accepted, never consulted
};

struct TallowContext {
  TallowOptions opt;
  Prm prm;                     // the loaded parameter record, current layout
  Tree* name_index = nullptr;  // open area name index, or nullptr
  FILE* out = stdout;          // the control text
};

// The file's layout version (17 or 18).
inline unsigned prm_version(const TallowContext& ctx) { return ctx.prm.u8(kPrmVersion); }

// What the LANGUAGE section leaves behind: it capitalises LANGDIR (the system
// path when there is none) and the language names in the parameter record,
// in place, as it writes them (put_filename). The menu files are looked up,
// and without LANGDIR the area files opened, under those changed texts, so
// the writers that read them take this as proof the section has run.
struct LanguageNamesCapitalised {};
