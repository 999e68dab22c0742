// The menu loader and both menu section writers on an arbitrary menu file,
// found through the language directory as TALLOW finds it.
#include "fuzz/support/fuzz_util.h"
#include "fuzz/support/tallow_context.h"
#include "tallow/menu_file.h"
#include "tallow/menu_section.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::scratch_dir() + "/LANG/";
  if (!fuzz::write_host_file(dir + "ENGLISH.MNU", data, size)) return 0;
  TallowContext ctx;
  fuzz::set_prm_texts(&ctx.prm, {{kPrmLangDir, dir}, {kPrmLanguage, "ENGLISH"}});
  ctx.opt.full_listing = size & 1;
  // The texts are given as the LANGUAGE section would leave them; the file
  // is found whatever their case.
  const LanguageNamesCapitalised names{};
  MenuFile file;
  if (load_menu_file(ctx, names, 0, &file) == kMenuLoaded) write_menu_section(ctx, names, file, 0);
  MenuFile old_file;
  if (load_old_menu_file(ctx, names, 0, &old_file) == kMenuLoaded)
    write_old_menu_section(ctx, names, old_file, 0);
  return 0;
}
