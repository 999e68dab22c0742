/*
 * Writes single lines of the control text and reads the area files behind them. Failures go two
 * ways: a file that cannot be opened counts as no area and the run goes on, while a read that
 * breaks off gives -1, which callers pass up.
 */
#include "tallow/area_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/area_records.h"
#include "platform/dos_file.h"
#include "tallow/board_file.h"
#include "tallow/ctl_writer.h"

void put_stored_text(const TallowContext& ctx, const char* keyword, const std::string& bytes) {
  // The text up to its first NUL, as stored_text cuts it, in place.
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  const size_t length = nul ? size_t(static_cast<const char*>(nul) - bytes.data()) : bytes.size();
  if (!keyword[0] || length == 0) {
    if (ctx.opt.full_listing) put_commented(ctx, keyword);
    return;
  }
  ctx.out.put('\t').put(keyword).put('\t').bytes(bytes.data(), length).put('\n');
}

void read_in_pieces(FILE* f, std::vector<char>* buffer) {
  // Sized before setvbuf takes its address; resizing the vector later could leave the stream with
  // a freed buffer.
  buffer->resize(64 * 1024);
  std::setvbuf(f, buffer->data(), _IOFBF, buffer->size());
}

int area_file_unreadable(const TallowContext& ctx, const char* name, const std::string& host_path, int error) {
  ctx.out.flush();
  std::fprintf(stderr, "\nCan't read %s file!!\n", name);
  std::fprintf(stderr, "tallow: %s: %s\n", host_path.c_str(), failure_text(error).c_str());
  return -1;
}

int read_old_area(const TallowContext& ctx, const std::string& system_path, int n, OareaRecord* rec) {
  const std::string name = oarea_file_name(n);
  FileFailure failure;
  DosFile f(open_read_locked(system_path + name, &failure));
  if (!f) {
    if (!failure.missing()) report_failure(ctx, failure);
    return 0;
  }
  errno = 0;
  if (dos_fread(rec->bytes, 1, kOareaSize, f.get()) == kOareaSize) return 1;
  // A short read without a stream error is just a file that ends early, and gives 0.
  if (std::ferror(f.get())) return area_file_unreadable(ctx, name.c_str(), failure.path, errno);
  return 0;
}
