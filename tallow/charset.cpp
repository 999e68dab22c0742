#include "tallow/charset.h"

#include <cstdio>

#include "common/le.h"
#include "platform/dos_file.h"
#include "tallow/area_text.h"
#include "tallow/board_file.h"
#include "tallow/context.h"

void put_charset(const TallowContext& ctx, uint8_t number) {
  const char* file_name = or_empty(ctx.prm.str(kPrmCharsetName));
  // No name names no file: nothing to refuse.
  const std::string path = *file_name ? board_file(file_name) : std::string();
  DosFile f(path.empty() ? nullptr : dos_fopen(path, "rb"));
  uint8_t head[kCharsetHeadSize];
  if (!f || dos_fseek(f.get(), (long(number) - 1) * kCharsetEntrySize, SEEK_SET) != 0 ||
      dos_fread(head, 1, sizeof head, f.get()) != sizeof head) {
    put_format(ctx, "%%\n%%\tCHARSET %d not found in %s\n%%\n", number, file_name);
    return;
  }
  // A length beyond the head's 31 name bytes is cut to them.
  size_t length = head[0];
  if (length > kCharsetHeadSize - 1) length = kCharsetHeadSize - 1;
  std::string name = field_text(head + 1, length);
  put_format(ctx, "\tCHARSET\t%s\n", name.c_str());
}
