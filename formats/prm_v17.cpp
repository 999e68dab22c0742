// The version-17 loader: reads the previous layout and converts it into the
// current parameter record.
#include <cstring>
#include <memory>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "platform/fault.h"

namespace {

// Byte ranges copied unchanged: [from, to) at the same offset in both layouts.
struct Span {
  size_t from, to;
};
constexpr Span kSameOffset[] = {
    {PRM_VERSION, PRM17_CHAT_FLAGS},            // version .. ctla_priv
    {PRM_ASK_PRIV, PRM_CLASS_LIMITS},           // ask_priv .. crashes
    {PRM_REFUND, PRM17_UNREAD_462},             // refund .. monitor_height
};

// Runs of string fields: count fields from a version-17 offset to a current one.
struct StringRun {
  size_t old_off, new_off;
  int count;
};
constexpr StringRun kStringRuns[] = {
    {PRM17_INIT_STRING, PRM_INIT_STRING, PRM17_HEAD_STRINGS},
    {PRM17_PROTOCOL, PRM_PROTOCOL, PRM17_PROTOCOL_FIELDS},
    {PRM17_LOGO_FILE, PRM_LOGO_FILE, PRM17_FILE_STRINGS},
    {PRM17_LANGUAGE, PRM_LANGUAGE, PRM17_LANGUAGE_FIELDS},
    {PRM17_BADECHO_PATH, PRM_BADECHO_PATH, 1},
    {PRM17_LOG_FILE, PRM_LOG_FILE, 1},
};

void checkpoint(HeapCheck check, int16_t n) {
  if (check) check(n);
}

}  // namespace

int read_prm_v17(FILE* f, const DosDirEntry& entry, Prm* prm, HeapCheck check) {
  checkpoint(check, 54);
  std::unique_ptr<uint8_t[]> old(fault_new_array<uint8_t>(PRM_V17_SIZE));
  if (!old) {
    std::fprintf(stderr, "Can't malloc memory for old prm file: %s\n", std::strerror(ENOMEM));
    dos_fclose(f);
    return -1;
  }
  std::memset(old.get(), 0, PRM_V17_SIZE);
  std::fprintf(stderr, "Reading PRM file %s, VERSION 17\n", entry.name.c_str());
  if (prm_read_file(f, entry, PRM_V17_SIZE, old.get(), &prm->area) != 1) return -1;
  checkpoint(check, 88);

  // Old string fields count from 1.
  int32_t old_text[PRM17_STRING_COUNT];
  for (int i = 0; i < PRM17_STRING_COUNT; i++)
    old_text[i] = prm_resolve_string(prm->area, le16(old.get() + PRM17_STRINGS + 2 * i), 1);
  checkpoint(check, 95);

  std::memset(prm->rec, 0, sizeof prm->rec);
  prm->clear_strings();
  for (const Span& s : kSameOffset) std::memcpy(prm->rec + s.from, old.get() + s.from, s.to - s.from);
  // Class limits: every field but the uninterpreted byte.
  for (int c = 0; c < CLASS_LIMIT_COUNT; c++) {
    size_t base = PRM17_CLASS_LIMITS + size_t(c) * CL_SIZE;
    prm->rec[base + CL_CLASS_PRIV] = old[base + CL_CLASS_PRIV];
    std::memcpy(prm->rec + base + CL_CUME, old.get() + base + CL_CUME, CL_SIZE - CL_CUME);
  }
  for (const StringRun& r : kStringRuns)
    for (int i = 0; i < r.count; i++)
      prm->text_at[(r.new_off - PRM_STRINGS) / 2 + i] = old_text[(r.old_off - PRM17_STRINGS) / 2 + i];

  prm->rec[PRM_GENERAL_FLAGS] |= GENERAL_SHOWTIME;
  prm->rec[PRM_LOGON_ASK] |= LOGON_ASK_CITY;
  checkpoint(check, 241);
  return 1;
}
