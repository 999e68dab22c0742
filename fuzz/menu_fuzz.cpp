// The menu loader and both menu section writers on an arbitrary menu file,
// found through the language directory as TALLOW finds it.
#include "fuzz/support/fuzz_util.h"
#include "fuzz/support/tallow_state.h"
#include "tallow/menu_file.h"
#include "tallow/menu_section.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::scratch_dir() + "/LANG/";
  if (!fuzz::write_host_file(dir + "ENGLISH.MNU", data, size)) return 0;
  fuzz::set_prm_texts({{PRM_LANG_DIR, dir}, {PRM_LANGUAGE, "ENGLISH"}});
  full_listing = size & 1;
  if (load_menu_file(0) == MENU_LOADED) write_menu_section(0);
  release_menus();
  if (load_old_menu_file(0) == MENU_LOADED) write_old_menu_section(0);
  release_menus();
  return 0;
}
