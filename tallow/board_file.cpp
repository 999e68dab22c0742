/*
 * Opens board files and turns a failure into a path and a reason. The open functions only fill a
 * FileFailure, so a caller can first print its own message or pass over a missing file;
 * report_failure then writes the line and marks the run incomplete.
 */
#include "tallow/board_file.h"

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

std::string failure_text(int error) {
  if (error == EWOULDBLOCK) return "in use by another program";
  return dos_strerror(error ? error : EIO);
}

void report_failure(const TallowContext& ctx, const std::string& path, const std::string& reason) {
  ctx.out.flush();
  std::fprintf(stderr, "tallow: %s: %s\n", path.c_str(), reason.c_str());
  ctx.incomplete = true;
}

void report_failure(const TallowContext& ctx, const FileFailure& failure) {
  report_failure(ctx, failure.path, failure.reason);
}

std::string board_file(const TallowContext& ctx, const std::string& path) {
  std::string out, why;
  if (dos_board_path(path, &out, &why)) return out;
  report_failure(ctx, path, why);
  return "";
}

FILE* open_read_locked(const std::string& dos_path, FileFailure* failure) {
  errno = 0;
  FILE* f = dos_fopen_locked(dos_path, "rb", kDosLockShared);
  // Saved before dos_host_path is called, which could change errno; EIO stands in when a failed
  // open set none.
  const int error = errno ? errno : EIO;
  failure->path = dos_host_path(dos_path);
  if (failure->path.empty()) failure->path = dos_path;
  if (f) return f;
  failure->error = error;
  failure->reason = failure_text(error);
  return nullptr;
}

FILE* open_board_read(const std::string& stored, FileFailure* failure) {
  std::string path, why;
  if (!dos_board_path(stored, &path, &why)) {
    *failure = FileFailure{stored, why, 0};
    return nullptr;
  }
  return open_read_locked(path, failure);
}
