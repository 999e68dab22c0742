// Control-file line writers. Each writes one line of control text on the
// run's output, a commented-out line naming the keyword when the value is
// unset and the full listing (-V) is on, or nothing. Keywords may carry tabs; they are
// printed as they are. A text counts as empty when absent (nullptr) or "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tallow/context.h"

// "\t%s\t%s\n", or "%\t%s\n" under -V when keyword or value is empty.
void put_value(const TallowContext& ctx, const char* keyword, const char* value);
// As put_value for the string field at `field` of the parameter record, its
// text first capitalised in place (title_case, which may also cut it) and
// shown without the extension of its last component. Later readers of the
// field see the changed text.
void put_filename(TallowContext& ctx, const char* keyword, size_t field);
// "\t%s\n" when the flag is non-zero, "% \t%s\n" under -V.
void put_flag(const TallowContext& ctx, const char* keyword, uint16_t flag);
// "\t%s\t%u\n" when non-zero, "%\t%s\t<Number>\n" under -V.
void put_number(const TallowContext& ctx, const char* keyword, uint16_t value);
// "\t%s\t%d\t\t% (%x hexadecimal)\n" when non-zero, else as put_number.
void put_mask(const TallowContext& ctx, const char* keyword, int16_t value);
// "\t%s\t" and the letters of the set keys, "%\t%s\n" under -V when none.
void put_keys(const TallowContext& ctx, const char* keyword, uint32_t keys);

// "%\t%s\n": the commented-out line of an unset keyword.
void put_commented(const TallowContext& ctx, const char* keyword);
// A net address (four signed 16-bit numbers at `address`) as
// "%d:%d/%d.%d": zone:net/node.point.
void put_address(const TallowContext& ctx, const uint8_t* address);

// Group separator "\t%\n" and bare comment line "%\n".
void put_separator(const TallowContext& ctx);
void put_comment_line(const TallowContext& ctx);
// A literal text on the run's output, whatever -V says.
void put_text(const TallowContext& ctx, const char* text);
// A progress message on standard error, only when progress messages are on.
void progress(const TallowContext& ctx, const char* text);

// The class name of a privilege level; "Twit" for a level not in the table.
const char* priv_name(uint16_t level);
// The letters of a key set: 'A'-'Z' for bits 0-25, '0'-'5' for bits 26-31.
// `out` holds at least 33 bytes.
char* key_letters(uint32_t keys, char* out);
// Capitalises words in place: a letter after a letter or digit goes lower
// case, any other letter upper case; a control byte other than tab ends the
// text. Returns `text`.
char* title_case(char* text);
// `src` (nullptr = "") with the extension of its last component replaced by
// `ext`: cut after its last '.', or append a '.', then append `ext`.
std::string force_extension(const char* src, const char* ext);
// Verifies the heap at checkpoint n (the parameter loader calls it). This
// host has no heap verification, so it always passes.
void heap_checkpoint(int16_t n);

// The dated comment block that follows the control-text header when
// standard output is redirected.
void write_ctl_stamp(const TallowContext& ctx);
