// TALLOW's program-wide state for the targets that fuzz its readers without
// its driver (the driver defines the same variables in tallow/main.cpp).
#include "fuzz/support/tallow_state.h"

#include <cstring>

bool full_listing = false;
bool show_progress = false;
bool no_areas = false;
bool no_menus = false;
bool noe_switch = false;
bool nou_switch = false;
Prm prm;
Tree* name_index = nullptr;
char prm_path[PRM_PATH_SIZE] = "";

namespace fuzz {

void set_prm_texts(const std::vector<std::pair<size_t, std::string>>& texts) {
  prm = Prm();
  prm.rec[PRM_VERSION] = PRM_VERSION_18;
  prm.area.assign(1, '\0');
  for (const auto& t : texts) {
    prm.text_at[(t.first - PRM_STRINGS) / 2] = int32_t(prm.area.size());
    prm.area.insert(prm.area.end(), t.second.begin(), t.second.end());
    prm.area.push_back('\0');
  }
}

}  // namespace fuzz
