/*
 * Writes the single lines of the control text and holds the text conversions they use. The put_
 * functions for values share one convention: a set value gives a line starting with a tab, an
 * unset one gives nothing, or a line commented out with % when full_listing is on. Most only read
 * the context, but put_filename also changes the parameter record, so the order in which sections
 * run can affect later output.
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
constexpr PrivClass kPrivClasses[] = {
    {0x10, "Twit"},  {0x30, "Disgrace"}, {0x40, "Limited"}, {0x50, "Normal"},
    {0x60, "Worthy"}, {0x70, "Privil"},  {0x80, "Favored"}, {0x90, "Extra"},
    {0xA0, "Clerk"}, {0xB0, "Asstsysop"}, {0xD0, "Sysop"},  {0xE0, "Hidden"},
};

}  // namespace

void put_value(const TallowContext& ctx, const char* keyword, const char* value) {
  if (!empty(keyword) && !empty(value))
    std::fprintf(ctx.out, "\t%s\t%s\n", keyword, value);
  else if (ctx.opt.full_listing)
    std::fprintf(ctx.out, "%%\t%s\n", text_or_blank(keyword));
}

// Takes a writable context because title_case works on the stored string itself: later readers of
// this field see the new capitals. Only the printed copy loses its extension.
void put_filename(TallowContext& ctx, const char* keyword, size_t field) {
  char* name = ctx.prm.str(field);
  // Emptiness is judged on the stored value, before title_case may cut it.
  if (empty(keyword) || empty(name)) {
    if (ctx.opt.full_listing) std::fprintf(ctx.out, "%%\t%s\n", text_or_blank(keyword));
    return;
  }
  // ENGLISH.LTF becomes English.Ltf, then "English." with an empty extension. The result ends in a
  // dot even when title_case cut the text to nothing, so pop_back has a character to remove.
  std::string shown = force_extension(title_case(name), "");
  shown.pop_back();  // the '.' force_extension left
  std::fprintf(ctx.out, "\t%s\t%s\n", keyword, shown.c_str());
}

void put_flag(const TallowContext& ctx, const char* keyword, uint16_t flag) {
  if (flag == 0 && !ctx.opt.full_listing) return;
  if (flag == 0) std::fputs("% ", ctx.out);
  std::fputs("\t", ctx.out);
  std::fprintf(ctx.out, "%s\n", text_or_blank(keyword));
}

void put_number(const TallowContext& ctx, const char* keyword, uint16_t value) {
  if (value != 0)
    std::fprintf(ctx.out, "\t%s\t%u\n", keyword, unsigned(value));
  else if (ctx.opt.full_listing)
    std::fprintf(ctx.out, "%%\t%s\t<Number>\n", keyword);
}

void put_mask(const TallowContext& ctx, const char* keyword, int16_t value) {
  // The cast through uint16_t stops sign extension: -1 prints as -1 and ffff, not ffffffff.
  if (value != 0)
    std::fprintf(ctx.out, "\t%s\t%d\t\t%% (%x hexadecimal)\n", keyword, int(value), unsigned(uint16_t(value)));
  else  // not reached from the sections: MASK Carrier, the one mask, prints 0 as 128
    put_number(ctx, keyword, 0);
}

void put_keys(const TallowContext& ctx, const char* keyword, uint32_t keys) {
  if (keys != 0 && !empty(keyword)) {
    // One character for each of the 32 bits, and the terminator.
    char letters[33];
    std::fprintf(ctx.out, "\t%s\t%s\n", keyword, key_letters(keys, letters));
  } else if (ctx.opt.full_listing) {
    std::fprintf(ctx.out, "%%\t%s\n", text_or_blank(keyword));
  }
}

// fputs takes the % as it stands; the fprintf formats in this code have to double it.
void put_separator(const TallowContext& ctx) { std::fputs("\t%\n", ctx.out); }
void put_comment_line(const TallowContext& ctx) { std::fputs("%\n", ctx.out); }
void put_text(const TallowContext& ctx, const char* text) { std::fputs(text, ctx.out); }

void progress(const TallowContext& ctx, const char* text) {
  if (ctx.opt.show_progress) std::fputs(text, stderr);
}

// Levels match exactly, not by range: one without an entry, such as 0x20 or 0x55, gets the first
// name, Twit.
const char* priv_name(uint16_t level) {
  for (const PrivClass& c : kPrivClasses)
    if (c.level == level) return c.name;
  return kPrivClasses[0].name;
}

// Bits 0 to 25 give A to Z and bits 26 to 31 give 0 to 5, lowest first: 0x04000003 becomes AB0.
// The caller's buffer needs 33 bytes for the case of all bits set.
char* key_letters(uint32_t keys, char* out) {
  char* p = out;
  for (int i = 0; i < 32; i++)
    if (keys & (uint32_t(1) << i)) *p++ = char(i < 26 ? 'A' + i : '0' + (i - 26));
  *p = '\0';
  return out;
}

// Works in place and can only shorten the text: the first control byte other than a tab ends it. A
// digit counts as part of a word, so 2ND becomes 2nd, while any other byte that isn't a letter
// starts a new one, so MY_FILE becomes My_File.
char* title_case(char* text) {
  bool after_word = false;  // the previous byte was a letter or digit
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
      after_word = is_digit(*p);
    }
  }
  return text;
}

// Scans back to the last dot, colon or backslash, so a dot in a directory name isn't taken for an
// extension: A.B\FILE with TXT gives A.B\FILE.TXT. ext comes without its dot, and a null src
// counts as empty.
std::string force_extension(const char* src, const char* ext) {
  std::string dest = text_or_blank(src);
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
  // The time comes from clock_seconds, so a fixed SOURCE_DATE_EPOCH gives the same stamp on each
  // run, as long as the time zone is the same too.
  std::string when = classic_time_text(local_time(clock_seconds()));
  std::fprintf(ctx.out, "%%\n%%\t\t%s %s\n%%\n%%\t\tClara Pacta Boni Amici\n%%\n%%\n", when.c_str(),
              local_zone_name().c_str());
}
