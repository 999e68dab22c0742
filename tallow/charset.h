// The CHARSET line of a message area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tallow/context.h"

// The name of entry `number` (1-based) of the character-set file named by
// the parameter record's charset_name: "\tCHARSET\t%s\n", or the comment
// "%\n%\tCHARSET %d not found in %s\n%\n" when the file does not open or
// the entry's 32-byte head is cut short.
void put_charset(const TallowContext& ctx, uint8_t number);

constexpr long kCharsetEntrySize = 544;
constexpr size_t kCharsetHeadSize = 32;  // length byte, then the name
