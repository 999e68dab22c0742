// The user-name index key: "Last, First" from a user's name.
#pragma once

#include <string>

// Whitespace of the key rule: tab, line feed, vertical tab, form feed,
// carriage return and space; bytes 128 to 255 never are.
bool name_key_space(unsigned char c);

// The key for `name` (the record's name as stored, without terminator).
// With two or more words: the last word, ", ", then the words before it with
// their trailing whitespace trimmed ("Mary Ann  Jones " -> "Jones, Mary Ann").
// Otherwise the name exactly as stored, trailing whitespace included.
// Leading whitespace and interior runs stay as they are.
std::string name_key(const std::string& name);
// The same into *key, reusing its storage (once per user in a long run).
void name_key(const std::string& name, std::string* key);
