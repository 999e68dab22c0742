// LREAD.DAT, the last-read file of a message area: whole 8-byte entries,
// no header, one for each user with a nonzero last-read value there.
#pragma once

#include <cstddef>

#include "formats/field_table.h"

constexpr size_t kLreadEntrySize = 8;

// u32 caller_id, then the user's last-read value twice (u16).
constexpr RecordField kLreadFields[] = {
    {"caller_id", 0, kU32, 4, 1},
    {"lastread", 4, kU16, 2, 1},
    {"lastread_again", 6, kU16, 2, 1},
};
static_assert(fields_in_order(kLreadFields, kLreadEntrySize) && fields_end(kLreadFields) == kLreadEntrySize,
              "an LREAD.DAT entry is its three fields");

constexpr size_t kLreadCallerId = field_of(kLreadFields, "caller_id").offset;
constexpr size_t kLreadValue = field_of(kLreadFields, "lastread").offset;
constexpr size_t kLreadValueAgain = field_of(kLreadFields, "lastread_again").offset;
