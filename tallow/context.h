// One TALLOW run: the switches, the parameter record, the open area name
// index and the stream the control text goes to. The driver sets it up and
// hands it by reference to every section writer; nothing of a run lives in
// program-wide variables, so a run can follow another in the same process.
#pragma once

#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

#include "common/version.h"
#include "formats/prm.h"

#include "CBT/cbtree.h"
#include "tallow/ctl_out.h"

// The layout TALLOW writes, and its own version.
constexpr unsigned kRequiredVersion = 18;
constexpr const char* kTallowVersion = kWrenVersion;  // part of the output bytes

// Exit statuses: the control text written completely; the run stopped
// (help, the parameter file, a file that failed part-way); the control
// text written, but without what a file that could not be opened or read
// (each named on standard error) should have given it.
constexpr int kTallowOk = 0;
constexpr int kTallowFailed = 1;
constexpr int kTallowIncomplete = 4;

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
  std::string name_index_path; // the DOS path it was opened from
  mutable CtlOut out;          // the control text, to standard output unless reset
  // A file the control text needed could not be opened or read (it has
  // been reported): the run goes on and ends with kTallowIncomplete.
  mutable bool incomplete = false;
  // Files reported once per run though many areas read them (the
  // character set file).
  mutable std::set<std::string> reported;
};

// The file's layout version (17 or 18).
inline unsigned prm_version(const TallowContext& ctx) { return ctx.prm.u8(kPrmVersion); }

// What the LANGUAGE section leaves behind: it capitalises LANGDIR (the system
// path when there is none) and the language names in the parameter record,
// in place, as it writes them (put_filename). The menu files are looked up,
// and without LANGDIR the area files opened, under those changed texts, so
// the writers that read them take this as proof the section has run.
struct LanguageNamesCapitalised {};
