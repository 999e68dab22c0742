/*
 * Splits word lists at whitespace and turns a tool lookup result into an empty string or a
 * message.
 */
#include "testkit/tools.h"

#include <sstream>

std::vector<std::string> split_words(const std::string& list) {
  std::istringstream words(list);
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

std::string missing_tool(const std::string& path, const std::string& name) {
  const std::string not_found = "-NOTFOUND";  // what find_program leaves
  // The size check comes first because the subtraction below would wrap for a path shorter than
  // the suffix.
  bool missing = path.empty() || (path.size() >= not_found.size() &&
                                  path.compare(path.size() - not_found.size(), not_found.size(), not_found) == 0);
  if (!missing) return "";
  return name + " is not installed (scripts/test.sh installs it); reconfigure after installing it";
}
