// The keys of the board's indexes, as the programs that build them and the
// programs that look them up must all form them.
//
//   user.ndx    "Last, First" from a user's name (name_key).
//   NUMBER.FDX  the file area number as five characters (number_fdx_key).
#pragma once

#include <cstddef>
#include <string>

// Whitespace of the user-name key rule: tab, line feed, vertical tab, form
// feed, carriage return and space; bytes 128 to 255 never are.
bool name_key_space(unsigned char c);

// The user.ndx key for `name` (the record's name as stored, without
// terminator). With two or more words: the last word, ", ", then the words
// before it with their trailing whitespace trimmed ("Mary Ann  Jones " ->
// "Jones, Mary Ann"). Otherwise the name exactly as stored, trailing
// whitespace included. Leading whitespace and interior runs stay as they are.
std::string name_key(const std::string& name);
// The same into *key, reusing its storage (once per user in a long run).
void name_key(const std::string& name, std::string* key);
// The same from and to raw bytes: the key of name[0, len) goes to `out`,
// which has room for len + 2 bytes; gives the key's length.
size_t name_key(const char* name, size_t len, char* out);

// The NUMBER.FDX key of a file area number: the first five characters of
// "%05d", so five digits for every number from 0 to 99999 ("00010"). A
// number of more characters (a sign, or above 99999) gives its first five:
// "12345" for 123456, "-0002" for -2.
std::string number_fdx_key(long number);
