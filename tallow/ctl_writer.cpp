/*
 * Turns single configuration values into lines of control text on the run's output, and holds the
 * text helpers those lines need. For a keyword line, a set value gives a live line and an unset
 * one a commented line under the full listing or nothing, so section writers can pass values on
 * without testing them. Key sets, privilege levels and file names are made into text here first.
 * Progress messages go to standard error, apart from the control text.
 */
#include "tallow/ctl_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "tallow/context.h"

namespace {

bool empty(const char* text) { return text == nullptr || *text == '\0'; }

bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

struct PrivClass {
  uint16_t level;
  const char* name;
};
// The first row doubles as priv_name's fallback, so it must stay first. Only exact levels match:
// 0xC0 has no row and gets the fallback name.
constexpr PrivClass kPrivClasses[] = {
    {0x10, "Twit"},  {0x30, "Disgrace"}, {0x40, "Limited"}, {0x50, "Normal"},
    {0x60, "Worthy"}, {0x70, "Privil"},  {0x80, "Favored"}, {0x90, "Extra"},
    {0xA0, "Clerk"}, {0xB0, "Asstsysop"}, {0xD0, "Sysop"},  {0xE0, "Hidden"},
};

}  // namespace

void put_value(const TallowContext& ctx, const char* keyword, const char* value) {
  if (!empty(keyword) && !empty(value))
    ctx.out.put('\t').put(keyword).put('\t').put(value).put('\n');
  else if (ctx.opt.full_listing)
    put_commented(ctx, keyword);
}

void put_filename(TallowContext& ctx, const char* keyword, size_t field) {
  char* name = ctx.prm.str(field);
  // Emptiness is judged on the stored value, before title_case may cut it.
  if (empty(keyword) || empty(name)) {
    if (ctx.opt.full_listing) put_commented(ctx, keyword);
    return;
  }
  // "FILES\MAIN.BBS" becomes "Files\Main.Bbs" in the record and "Files\Main" on the line. With an
  // empty ext the result ends in '.', so pop_back has a byte to remove even when title_case cut
  // the name to nothing.
  std::string shown = force_extension(title_case(name), "");
  shown.pop_back();  // the '.' force_extension left
  ctx.out.put('\t').put(keyword).put('\t').put(shown.c_str()).put('\n');
}

void put_flag(const TallowContext& ctx, const char* keyword, uint16_t flag) {
  if (flag == 0 && !ctx.opt.full_listing) return;
  ctx.out.put(flag == 0 ? "% \t" : "\t").put(text_or_blank(keyword)).put('\n');
}

void put_number(const TallowContext& ctx, const char* keyword, uint16_t value) {
  if (value != 0)
    ctx.out.put('\t').put(keyword).put('\t').decimal(value).put('\n');
  else if (ctx.opt.full_listing)
    ctx.out.put("%\t").put(keyword).put("\t<Number>\n");
}

// The cast to 16 bits keeps a negative mask from being widened with its sign: -32768 prints as
// 8000 hexadecimal.
void put_mask(const TallowContext& ctx, const char* keyword, int16_t value) {
  if (value != 0)
    ctx.out.put('\t').put(keyword).put('\t').decimal(value).put("\t\t% (").hex(uint16_t(value)).put(" hexadecimal)\n");
  else  // not reached from the sections: MASK Carrier, the one mask, prints 0 as 128
    put_number(ctx, keyword, 0);
}

void put_keys(const TallowContext& ctx, const char* keyword, uint32_t keys) {
  if (keys != 0 && !empty(keyword)) {
    char letters[33];
    ctx.out.put('\t').put(keyword).put('\t').put(key_letters(keys, letters)).put('\n');
  } else if (ctx.opt.full_listing) {
    put_commented(ctx, keyword);
  }
}

void put_commented(const TallowContext& ctx, const char* keyword) {
  ctx.out.put("%\t").put(text_or_blank(keyword)).put('\n');
}

void put_address(const TallowContext& ctx, const uint8_t* address) {
  ctx.out.decimal(les16(address + kNaZone)).put(':').decimal(les16(address + kNaNet)).put('/');
  ctx.out.decimal(les16(address + kNaNode)).put('.').decimal(les16(address + kNaPoint));
}

void put_separator(const TallowContext& ctx) { ctx.out.put("\t%\n"); }
void put_comment_line(const TallowContext& ctx) { ctx.out.put("%\n"); }
void put_text(const TallowContext& ctx, const char* text) { ctx.out.put(text); }

void progress(const TallowContext& ctx, const char* text) {
  if (ctx.opt.show_progress) std::fputs(text, stderr);
}

const char* priv_name(uint16_t level) {
  for (const PrivClass& c : kPrivClasses)
    if (c.level == level) return c.name;
  return kPrivClasses[0].name;
}

char* key_letters(uint32_t keys, char* out) {
  char* p = out;
  // Bits are taken from low to high, so 0x04000003 gives "AB0".
  for (int i = 0; i < 32; i++)
    if (keys & (uint32_t(1) << i)) *p++ = char(i < 26 ? 'A' + i : '0' + (i - 26));
  *p = '\0';
  return out;
}

char* title_case(char* text) {
  bool after_word = false;  // the previous byte was a letter or digit
  // Read as unsigned, bytes from 0x80 up stay out of the control test below; as signed char they
  // would be negative and end the text.
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; p++) {
    if (*p < 0x20 && *p != '\t') {
      *p = '\0';
      break;
    }
    if (is_upper(*p) || is_lower(*p)) {
      if (after_word && is_upper(*p)) *p = static_cast<unsigned char>(*p - 'A' + 'a');
      if (!after_word && is_lower(*p)) *p = static_cast<unsigned char>(*p - 'a' + 'A');
      after_word = true;
    } else {
      // A digit continues a word, so "3RD" becomes "3rd"; any other byte ends it, so "o'neil"
      // becomes "O'Neil".
      after_word = is_digit(*p);
    }
  }
  return text;
}

std::string force_extension(const char* src, const char* ext) {
  std::string dest = text_or_blank(src);
  // The search back stops just after the last '.', ':' or '\'. In "MAIN.BBS" that is at 5, which
  // keeps "MAIN."; in "A.B\MAIN" the backslash comes first, so the directory's dot is left alone
  // and a new one is appended.
  size_t i = dest.size();
  while (i > 0 && dest[i - 1] != '.' && dest[i - 1] != ':' && dest[i - 1] != '\\') i--;
  if (i > 0 && dest[i - 1] == '.')
    dest.resize(i);
  else
    dest += '.';
  return dest + ext;
}

void heap_checkpoint(int16_t) {
  // This host's allocator offers no heap verification: every checkpoint passes.
}

void write_ctl_stamp(const TallowContext& ctx) {
  std::string when = classic_time_text(local_time(clock_seconds()));
  ctx.out.put("%\n%\t\t").put(when.c_str()).put(' ').put(local_zone_name().c_str());
  ctx.out.put("\n%\n%\t\tClara Pacta Boni Amici\n%\n%\n");
}
