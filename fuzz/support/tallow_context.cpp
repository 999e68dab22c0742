/*
 * Builds a parameter record in memory, packing its texts into one NUL-separated area.
 */
#include "fuzz/support/tallow_context.h"

namespace fuzz {

void set_prm_texts(Prm* prm, const std::vector<std::pair<size_t, std::string>>& texts) {
  *prm = Prm();
  prm->rec[kPrmVersion] = kPrmVersion18;
  prm->area.assign(1, '\0');
  for (const auto& t : texts) {
    // Texts "AB" and "C" start at 1 and 4.
    prm->text_at[(t.first - kPrmStrings) / 2] = int32_t(prm->area.size());
    prm->area.insert(prm->area.end(), t.second.begin(), t.second.end());
    prm->area.push_back('\0');
  }
}

}  // namespace fuzz
