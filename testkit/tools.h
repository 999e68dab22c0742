// Outside tools the tests run (groff, gzip, cpack, lintian, ...), as CMake
// found them at configure time.
#pragma once

#include <string>
#include <vector>

// The blank-separated words of a list the build passes in (PROGRAM_NAMES).
std::vector<std::string> split_words(const std::string& list);

// "" when `path` names a tool CMake found, else why the test cannot run it.
std::string missing_tool(const std::string& path, const std::string& name);
