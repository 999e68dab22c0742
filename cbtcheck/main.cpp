// cbtcheck: checks index files (NAME.FDX, NAME.MDX, NUMBER.FDX, user.ndx)
// against every invariant of the index file format and prints their
// statistics, or the first fault found with its block number; with --data,
// also checks the index against the data file it indexes.
//
//   cbtcheck [-u | -l] [-k] [-z] [--data FILE] index-file...
//
// -u / -l: keys compare with letters folded to upper / lower case; without
// either, user.ndx (the name NAMEDEX writes) is checked with upper case and
// every other file with lower case. -k: no two entries may have equal keys.
// -z: the free gap of every block must be zero.
//
// Every file is opened for reading only, under a shared lock.
// Exit statuses (the worst over all files): man/cbtcheck.1, EXIT STATUS.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CBT/cbcheck.h"
#include "CBT/cbentries.h"
#include "CBT/cbtree.h"
#include "formats/index_data.h"
#include "cbtcheck/report.h"
#include "common/version.h"
#include "formats/user_file.h"
#include "platform/config.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/read_locked.h"

namespace {

constexpr int kExitSound = 0;
constexpr int kExitFaulty = 1;
constexpr int kExitNotChecked = 2;

struct Request {
  std::vector<std::string> files;
  std::string data;  // "" = no data check
  int fold = -1;     // CB_FOLD_UPPER / CB_FOLD_LOWER, -1 = by the file name
  TreeCheckOptions options;
};

constexpr const char* kUsage =
    "usage: cbtcheck [-u | -l] [-k] [-z] [--data FILE] index-file...\n"
    "  -u, --upper        keys folded to upper case (default for user.ndx)\n"
    "  -l, --lower        keys folded to lower case (default for every other file)\n"
    "  -k, --unique-keys  no two entries may have equal keys\n"
    "  -z, --zero-gaps    the free gap of every block must be zero\n"
    "  -d, --data FILE    check the index against the file it indexes: user.ndx\n"
    "                     the user file, NUMBER.FDX and NAME.FDX SysFile.Dat,\n"
    "                     NAME.MDX SysMsg.Dat\n"
    "  -h, --help         this text\n"
    "      --version      the version\n";

enum ScanResult { kScanRun, kScanHelp, kScanVersion, kScanWrong };

ScanResult scan_arguments(int argc, char** argv, Request* req) {
  static const option kLong[] = {
      {"upper", no_argument, nullptr, 'u'},       {"lower", no_argument, nullptr, 'l'},
      {"unique-keys", no_argument, nullptr, 'k'}, {"zero-gaps", no_argument, nullptr, 'z'},
      {"data", required_argument, nullptr, 'd'},  {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},     {nullptr, 0, nullptr, 0},
  };
  req->options.zero_gaps = false;
  int c;
  while ((c = getopt_long(argc, argv, "ulkzd:h", kLong, nullptr)) != -1) {
    switch (c) {
      case 'u': req->fold = CB_FOLD_UPPER; break;
      case 'l': req->fold = CB_FOLD_LOWER; break;
      case 'k': req->options.unique_keys = true; break;
      case 'z': req->options.zero_gaps = true; break;
      case 'd': req->data = optarg; break;
      case 'h': return kScanHelp;
      case 'V': return kScanVersion;
      default: return kScanWrong;
    }
  }
  for (int i = optind; i < argc; ++i) req->files.push_back(argv[i]);
  return req->files.empty() ? kScanWrong : kScanRun;
}

// The user file is read only as user records, for the check of user.ndx:
// read as an index or as area records, its passwords could show.
constexpr const char* kUserFileRefused =
    "the user file, read only as the data of user.ndx (read as anything else, its passwords could show)";

int compare_keys(const uint8_t* a, int la, const uint8_t* b, int lb) { return cbkeycmp(a, la, b, lb); }

// The index against req.data, after the tree check found it sound.
int check_data(const Request& req, const std::string& file, const std::string& bytes, long entry_count) {
  const DataKind kind = data_kind_for(file);
  if (kind == kDataNone) {
    report_error(file, "no data check for this index (user.ndx, NUMBER.FDX, NAME.FDX, NAME.MDX)");
    return kExitNotChecked;
  }
  std::vector<IndexEntry> entries;
  std::string why;
  uint64_t stopped_at = 0;
  if (index_entries_bytes(bytes, &entries, &why, &stopped_at) != 1) {  // not after a sound check
    report_fault(file, why);
    return kExitFaulty;
  }
  uint64_t size = 0;
  FILE* data = open_locked(req.data, &size, &why);
  if (!data) {
    report_error(req.data, why);
    return kExitNotChecked;
  }
  if (kind != kDataUsers && is_user_file(req.data, fileno(data))) {
    dos_fclose(data);
    report_error(req.data, kUserFileRefused);
    return kExitNotChecked;
  }
  DataReport rep;
  const int r = check_against_data(kind, entries, data, size, req.data, &rep, &why);
  dos_fclose(data);
  if (r != 1) {
    report_error(req.data, why);
    return kExitNotChecked;
  }
  const bool users = kind == kDataUsers;
  report_data(file, req.data, entry_count, rep, users ? "records" : "areas",
              users ? "rebuild it with namedex " + req.data + " in the directory of " + file : "");
  return rep.fault_count == 0 ? kExitSound : kExitFaulty;
}

int check_one(const Request& req, const std::string& file) {
  const int fold = req.fold >= 0 ? req.fold : (data_kind_for(file) == kDataUsers ? CB_FOLD_UPPER : CB_FOLD_LOWER);
  cbkeyfold(fold);

  std::string bytes, why;
  uint64_t size = 0;
  FILE* f = open_locked(file, &size, &why);
  if (f && is_user_file(file, fileno(f))) {
    dos_fclose(f);
    report_unreadable(file, kUserFileRefused);
    return kExitNotChecked;
  }
  const int read = f ? read_opened(f, size, kTreeCheckFileLimit, &bytes, &why) : -1;
  if (read < 0) {
    report_error(file, why);
    return kExitNotChecked;
  }
  if (read == 0) {
    report_unreadable(file, why);
    return kExitNotChecked;
  }
  TreeStats stats;
  const std::string fault = check_tree_bytes(bytes, compare_keys, &stats, req.options);
  if (!stats.control_ok) {
    report_unreadable(file, fault);
    return kExitNotChecked;
  }
  if (!fault.empty()) {
    report_fault(file, fault);
    return kExitFaulty;
  }
  report_sound(file, stats, fold == CB_FOLD_UPPER);
  return req.data.empty() ? kExitSound : check_data(req, file, bytes, stats.entries);
}

// A report that did not reach its file is no report: status 2.
int finish(int status) { return console_lost_said("cbtcheck") ? kExitNotChecked : status; }

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  Request req;
  switch (scan_arguments(argc, argv, &req)) {
    case kScanHelp:
      std::fputs(kUsage, stdout);
      return finish(kExitSound);
    case kScanVersion:
      std::printf("cbtcheck (wrenutil) %s\n", kWrenVersion);
      return finish(kExitSound);
    case kScanWrong:
      std::fputs(kUsage, stderr);
      return kExitNotChecked;
    case kScanRun:
      break;
  }
  if (config_for_run(argc, argv, "cbtcheck") != 1) return kExitNotChecked;
  int worst = kExitSound;
  for (const std::string& file : req.files) {
    const int status = check_one(req, file);
    if (status > worst) worst = status;
  }
  return finish(worst);
}
