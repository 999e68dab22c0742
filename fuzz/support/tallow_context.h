// A TALLOW run context for the reader targets, with a parameter record that
// holds the texts a reader looks up (file names, directories).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tallow/context.h"

namespace fuzz {

// Makes *prm a fresh version-18 parameter record holding exactly these
// string fields (field offset, text); every other field is zero or absent.
void set_prm_texts(Prm* prm, const std::vector<std::pair<size_t, std::string>>& texts);

}  // namespace fuzz
