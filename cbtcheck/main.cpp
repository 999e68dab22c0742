// cbtcheck: checks an index file (NAME.FDX, NAME.MDX, NUMBER.FDX, user.ndx)
// against every invariant of the index file format and prints its
// statistics, or the first fault found with its block number.
//
//   cbtcheck [-u | -l] [-k] [-z] index-file
//
// -u / -l: keys compare with letters folded to upper / lower case; without
// either, user.ndx (the name NAMEDEX writes) is checked with upper case and
// every other file with lower case. -k: no two entries may have equal keys.
// -z: the free gap of every block must be zero.
//
// Exit status: 0 sound; 1 a fault; 2 not checked (the file cannot be read,
// is no index file, or the command line is wrong).
#include <cstdio>
#include <string>

#include "CBT/cbcheck.h"
#include "CBT/cbtree.h"
#include "cbtcheck/report.h"
#include "platform/dos_path.h"

namespace {

constexpr int kExitSound = 0;
constexpr int kExitFaulty = 1;
constexpr int kExitNotChecked = 2;

struct Request {
  std::string file;
  int fold = -1;  // CB_FOLD_UPPER / CB_FOLD_LOWER, -1 = by the file name
  TreeCheckOptions options;
};

int usage() {
  std::fputs("usage: cbtcheck [-u | -l] [-k] [-z] index-file\n"
             "  -u  keys folded to upper case (default for user.ndx)\n"
             "  -l  keys folded to lower case (default for every other file)\n"
             "  -k  no two entries may have equal keys\n"
             "  -z  the free gap of every block must be zero\n",
             stderr);
  return kExitNotChecked;
}

// 1 with the request filled; -1 when the command line is wrong.
int scan_arguments(int argc, char** argv, Request* req) {
  req->options.zero_gaps = false;
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() == 2 && arg[0] == '-') {
      switch (arg[1]) {
        case 'u': req->fold = CB_FOLD_UPPER; continue;
        case 'l': req->fold = CB_FOLD_LOWER; continue;
        case 'k': req->options.unique_keys = true; continue;
        case 'z': req->options.zero_gaps = true; continue;
        default: return -1;
      }
    }
    if (have_file || arg.empty() || arg[0] == '-') return -1;
    req->file = arg;
    have_file = true;
  }
  return have_file ? 1 : -1;
}

// The fold NAMEDEX's index needs (upper case) for user.ndx, else lower case.
int fold_for(const std::string& file) {
  std::string base = file.substr(dos_dir_part(file).size());
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return base == "user.ndx" ? CB_FOLD_UPPER : CB_FOLD_LOWER;
}

int compare_keys(const uint8_t* a, int la, const uint8_t* b, int lb) { return cbkeycmp(a, la, b, lb); }

}  // namespace

int main(int argc, char** argv) {
  Request req;
  if (scan_arguments(argc, argv, &req) != 1) return usage();
  const int fold = req.fold >= 0 ? req.fold : fold_for(req.file);
  cbkeyfold(fold);

  TreeStats stats;
  const std::string fault = check_tree_file(req.file, compare_keys, &stats, req.options);
  if (!stats.control_ok) {
    report_unreadable(req.file, fault);
    return kExitNotChecked;
  }
  if (!fault.empty()) {
    report_fault(req.file, fault);
    return kExitFaulty;
  }
  report_sound(req.file, stats, fold == CB_FOLD_UPPER);
  return kExitSound;
}
