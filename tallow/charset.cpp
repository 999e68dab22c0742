#include "tallow/charset.h"

#include <cerrno>
#include <cstdio>

#include "common/le.h"
#include "platform/dos_file.h"
#include "tallow/area_text.h"
#include "tallow/board_file.h"
#include "tallow/context.h"

void put_charset(const TallowContext& ctx, uint8_t number) {
  const char* file_name = or_empty(ctx.prm.str(kPrmCharsetName));
  FileFailure failure;
  // No name names no file.
  DosFile f(*file_name ? open_board_read(file_name, &failure) : nullptr);
  uint8_t head[kCharsetHeadSize];
  bool found = f && dos_fseek(f.get(), (long(number) - 1) * kCharsetEntrySize, SEEK_SET) == 0 &&
               dos_fread(head, 1, sizeof head, f.get()) == sizeof head;
  if (!found) {
    ctx.out.put("%\n%\tCHARSET ").decimal(number).put(" not found in ").put(file_name).put("\n%\n");
    // A file that holds no such entry is the board's; one that could not
    // be opened or read is reported, once per run.
    if (f && !std::ferror(f.get())) return;
    if (f) failure.reason = failure_text(errno);
    if (*file_name && ctx.reported.insert(failure.path).second) report_failure(ctx, failure);
    return;
  }
  // A length beyond the head's 31 name bytes is cut to them.
  size_t length = head[0];
  if (length > kCharsetHeadSize - 1) length = kCharsetHeadSize - 1;
  std::string name = field_text(head + 1, length);
  ctx.out.put("\tCHARSET\t").put(name.c_str()).put('\n');
}
