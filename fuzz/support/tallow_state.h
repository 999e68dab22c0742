// TALLOW's program-wide state (defined by its driver) for the reader
// targets, and a way to give the parameter record the texts a reader looks
// up (file names, directories).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tallow/tallow.h"

namespace fuzz {

// A fresh version-18 parameter record holding exactly these string fields
// (field offset, text); every other field is zero or absent.
void set_prm_texts(const std::vector<std::pair<size_t, std::string>>& texts);

}  // namespace fuzz
