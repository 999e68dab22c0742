// Letter-case-blind name lookup in host directories, from listings kept for
// the rest of the run. A listing is read once and used until the directory
// changes: a change this process makes is written into the listing, any
// other change moves the directory's modification time and the listing is
// read anew. All listings together stay within a budget (kDirCacheBudget
// bytes): the least recently used go first, and a directory larger than the
// whole budget is searched entry by entry each time instead of being kept.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

constexpr size_t kDirCacheBudget = size_t(1) << 20;

// The stored name in host directory `dir` ("" = the current directory,
// otherwise ending in '/') that equals `want` without regard to letter case:
// `want` itself when it is stored so, else the first variant in byte order.
// False when the directory holds none or cannot be read. `dir_st`, when
// given, is the directory's stat just taken.
bool dir_cache_match(const std::string& dir, const std::string& want, std::string* stored,
                     const struct stat* dir_st = nullptr);

// This process has just made (`added`) or taken away the entry `name` of
// host directory `dir` (as for dir_cache_match).
void dir_cache_changed(const std::string& dir, const std::string& name, bool added);
// Both at once, for a rename within `dir`: `from` gone, `to` made.
void dir_cache_renamed(const std::string& dir, const std::string& from, const std::string& to);

// For tests: the bytes the kept listings take now, how many directory
// reads there have been, and a smaller budget (0 = kDirCacheBudget again).
size_t dir_cache_bytes();
size_t dir_cache_reads();
void dir_cache_set_budget(size_t bytes);
