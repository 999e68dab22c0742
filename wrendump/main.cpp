// wrendump: prints the records of the board's files as JSON Lines, one
// object a record, for reading and for tools such as jq.
//
//   wrendump [-t KIND] FILE...
//
// The kind of each file comes from its name as the board names it (BBS.PRM,
// SysFile.Dat, SysMsg.Dat, SYSTEMxx.DAT, USER.DAT, filesbbs.dat or
// filesbbs.adx, *.MNU, *.FDX, *.MDX, *.NDX, LREAD.DAT, FILES.BBS) or from --type. Every file is
// opened for reading only, under a shared lock.
//
// Exit statuses (the worst over all files): man/wrendump.1, EXIT STATUS.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/config.h"
#include "platform/console.h"
#include "wrendump/dump.h"

namespace {

constexpr int kExitWrong = 2;

void usage(FILE* to) {
  std::fprintf(to,
               "usage: wrendump [-t KIND] FILE...\n"
               "  -t, --type KIND  the kind of every FILE: %s\n"
               "                   (without it, the kind comes from each file's name)\n"
               "  -h, --help       this text\n"
               "      --version    the version\n",
               kKindWords);
}

int finish(int status) { return console_lost_said("wrendump") ? kExitWrong : status; }

}  // namespace

int main(int argc, char** argv) {
  console_keep_going();
  static const option kLong[] = {
      {"type", required_argument, nullptr, 't'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  DumpKind forced = kKindNone;
  int c;
  while ((c = getopt_long(argc, argv, "t:h", kLong, nullptr)) != -1) {
    switch (c) {
      case 't':
        forced = kind_named(optarg);
        if (forced == kKindNone) {
          std::fprintf(stderr, "wrendump: unknown kind '%s'\n", optarg);
          usage(stderr);
          return kExitWrong;
        }
        break;
      case 'h':
        usage(stdout);
        return finish(0);
      case 'V':
        std::printf("wrendump (wrenutil) %s\n", kWrenVersion);
        return finish(0);
      default:
        usage(stderr);
        return kExitWrong;
    }
  }
  if (optind >= argc) {
    usage(stderr);
    return kExitWrong;
  }
  if (config_for_run(argc, argv, "wrendump") != 1) return kExitWrong;
  int worst = kDumpWhole;
  for (int i = optind; i < argc; ++i) {
    const std::string path = argv[i];
    const DumpKind kind = forced != kKindNone ? forced : kind_of_name(path);
    int status = kDumpUnreadable;
    if (kind == kKindNone) {
      say(path, "cannot tell the kind of file from its name; give --type");
    } else {
      status = dump_file(kind, path);
    }
    if (status > worst) worst = status;
  }
  return finish(worst);
}
