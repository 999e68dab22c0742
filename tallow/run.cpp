#include "tallow/run.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "CBT/cbtree.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host.h"
#include "tallow/areas.h"
#include "tallow/board_file.h"
#include "tallow/command_line.h"
#include "tallow/context.h"
#include "tallow/ctl_writer.h"
#include "tallow/menus.h"
#include "tallow/sections.h"

namespace {

// A failure of the parameter file: the message (its format takes the path
// and the reason), then "tallow: HOST_PATH: reason". -1.
int prm_failed(const char* format, const std::string& prm_path, const FileFailure& failure) {
  std::fprintf(stderr, format, prm_path.c_str(), failure.reason.c_str());
  std::fprintf(stderr, "tallow: %s: %s\n", failure.path.c_str(), failure.reason.c_str());
  return -1;
}

FileFailure failure_of(const std::string& prm_path, int error) {
  return FileFailure{dos_host_path(prm_path), failure_text(error), error};
}

// Finds, opens and loads the parameter file into ctx->prm, under a shared
// lock for as long as it is read. 1, or -1 once the cause is on standard
// error.
int load_parameters(TallowContext* ctx, const std::string& prm_path) {
  DosDirEntry entry;
  if (!dos_find_file(prm_path, &entry)) {
    std::fprintf(stderr, "Can't find %s\r\n\n", prm_path.c_str());
    if (prm_path.empty())
      std::fputs("tallow: no parameter file named on the command line\n", stderr);
    else
      std::fprintf(stderr, "tallow: %s: %s\n", dos_host_path(prm_path).c_str(), failure_text(ENOENT).c_str());
    return -1;
  }
  FileFailure failure;
  FILE* f = open_read_locked(prm_path, &failure);
  if (!f) return prm_failed("Can't find %s: %s\n", prm_path, failure);
  Prm& prm = ctx->prm;
  errno = 0;
  if ((dos_fread(prm.rec, 1, 4, f) < 4 && std::ferror(f)) || dos_fseek(f, 0, SEEK_SET) != 0) {
    const int error = errno;
    dos_fclose(f);
    return prm_failed("Can't read %s: %s\n", prm_path, failure_of(prm_path, error));
  }
  int loaded;
  errno = 0;
  switch (prm.u8(kPrmVersion)) {
    case kPrmVersion17:
      loaded = read_prm_v17(f, entry, &prm, heap_checkpoint);
      break;
    case kPrmVersion18:
      loaded = read_prm_v18(f, entry, &prm);
      break;
    default:
      std::fprintf(stderr, "VERSION MISMATCH\r\nFound: %d   Required: %d", prm.u8(kPrmVersion),
                   int(kRequiredVersion));
      dos_fclose(f);
      std::fprintf(stderr, "\ntallow: %s: layout version %d, not 17 or 18\n", dos_host_path(prm_path).c_str(),
                   prm.u8(kPrmVersion));
      return -1;
  }
  if (loaded == 1) return 1;
  // The loader has said what failed.
  std::fprintf(stderr, "tallow: %s: %s\n", dos_host_path(prm_path).c_str(),
               errno ? failure_text(errno).c_str() : "not a whole parameter file");
  return -1;
}

// "<system path><name>", the path of an area name index.
std::string index_path(const TallowContext& ctx, const char* name) {
  // The record must hold a system path, since a null pointer can't become a string. run checks
  // this before it comes here.
  return std::string(ctx.prm.str(kPrmSystemPath)) + name;
}

// Why cbopen_read of `path` failed.
std::string index_failure(const std::string& path) {
  DosDirEntry entry;
  // A file too short for its block size fails a read that sets no errno.
  if (cberrcode == CB_ERR_OPEN && dos_find_file(path, &entry) && entry.size < 2)
    return "not an index: shorter than its control record";
  if (cberrcode == CB_ERR_OPEN && cboserr) return failure_text(cboserr);
  return std::string("not an index: ") + cberrmsg(cberrcode);
}

// Opens an area name index read-only, under a shared lock, into
// ctx->name_index; a failed open leaves it empty and is reported.
void open_name_index(TallowContext* ctx, const char* name) {
  ctx->name_index_path = board_file(*ctx, index_path(*ctx, name));
  if (ctx->name_index_path.empty()) return;
  ctx->name_index = cbopen_read(ctx->name_index_path.c_str(), nullptr);
  if (ctx->name_index) return;
  report_failure(*ctx, dos_host_path(ctx->name_index_path), index_failure(ctx->name_index_path));
}

void close_name_index(TallowContext* ctx) {
  if (ctx->name_index) cbclose(ctx->name_index);
  ctx->name_index = nullptr;
  ctx->name_index_path.clear();
}

// FILE AREAS and MESSAGE AREAS with the index library around them; the name
// indexes exist only for version 18. 1, or -1 when an area file could not
// be read: the indexes are closed either way.
int write_area_sections(TallowContext* ctx, LanguageNamesCapitalised names) {
  // The order for version 18 is cbinit, open and close of the file index, open and close of the
  // message index, cbexit. The context has room for one index, so the first is closed before the
  // second is opened.
  bool indexed = prm_version(*ctx) == kPrmVersion18;
  progress(*ctx, "\nFile Area definitions...\n");
  put_comment_line(*ctx);
  if (indexed) {
    cbinit(0, 0);
    open_name_index(ctx, "NAME.FDX");
  }
  int result = write_file_areas(*ctx, names);
  if (indexed) close_name_index(ctx);
  // A failure in the file areas skips the message areas, but cbexit is still reached.
  if (result == 1) {
    if (indexed) open_name_index(ctx, "NAME.MDX");
    progress(*ctx, "\nMessage Area definitions...\n");
    result = write_message_areas(*ctx, names);
    if (indexed) close_name_index(ctx);
  }
  if (indexed) cbexit();
  return result;
}

int run(TallowContext* ctx, int argc, char** argv, const char* help_from_bin) {
  switch (info_request(argc, argv)) {
    case kHelpRequest:
      return show_help(argv[0], help_from_bin, stdout) == 1 ? kTallowOk : kTallowFailed;
    case kVersionRequest:
      std::printf("tallow (wrenutil) %s\n", kWrenVersion);
      return kTallowOk;
    default:
      break;
  }
  // The start-up heap check has no counterpart on this host.
  std::fprintf(stderr, "Wrenboard. TALLOW, Version %s.\r\n\n", kTallowVersion);
  if (argc < 2) {
    show_help(argv[0], help_from_bin, stderr);
    return kTallowFailed;
  }
  ctx->opt.show_progress = !stdout_is_char_device();

  std::string file;
  bool have_file = false;
  if (scan_arguments(argc, argv, help_from_bin, &ctx->opt, &file, &have_file) != 1) return kTallowFailed;
  if (have_file && file.size() + std::strlen(".PRM") >= kPrmPathSize) {
    std::fprintf(stderr, "File name too long (%s): at most %zu characters\n", file.c_str(),
                 kPrmPathSize - 1 - std::strlen(".PRM"));
    return kTallowFailed;
  }
  if (load_parameters(ctx, have_file ? file + ".PRM" : std::string()) != 1) return kTallowFailed;
  const char* system_path = ctx->prm.str(kPrmSystemPath);
  bool areas = system_path && !ctx->opt.no_areas;
  if (areas && prm_version(*ctx) == kPrmVersion18 && index_path(*ctx, "NAME.FDX").size() >= kPrmPathSize) {
    std::fprintf(stderr, "PATH System too long for the index names (%s): at most %zu characters\n",
                 system_path, kPrmPathSize - 1 - std::strlen("NAME.FDX"));
    return kTallowFailed;
  }

  if (ctx->opt.show_progress) std::fprintf(stderr, "\nPRM file[v%u]...\n", prm_version(*ctx));
  ctx->out.put("% Wrenboard. CTLfile v").decimal(kRequiredVersion).put(" from PRMfile v").decimal(prm_version(*ctx));
  ctx->out.put(" prepared by Tallow, version ").put(kTallowVersion).put("\n%\n");
  if (ctx->opt.show_progress) write_ctl_stamp(*ctx);

  LanguageNamesCapitalised names = write_system_sections(*ctx);
  write_matrix_section(*ctx);
  write_session_section(*ctx);

  if (system_path) {
    if (!ctx->opt.no_areas && write_area_sections(ctx, names) != 1) return kTallowFailed;
    if (!ctx->opt.no_menus) {
      progress(*ctx, "\nMenu definitions...\n");
      put_comment_line(*ctx);
      write_menus(*ctx, names);
    }
  }
  ctx->out.put("\n\n\n");
  // Status 0 promises the control text was written completely.
  if (ctx->out.flush() != 0 || std::ferror(ctx->out.stream())) {
    std::fprintf(stderr, "Can't write control text: %s\n", std::strerror(errno ? errno : EIO));
    return kTallowFailed;
  }
  return ctx->incomplete ? kTallowIncomplete : kTallowOk;
}

}  // namespace

int tallow_run(int argc, char** argv, FILE* out, const char* help_from_bin) {
  TallowContext ctx;
  ctx.out.reset(out);
  return run(&ctx, argc, argv, help_from_bin);
}
