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
    {kPrmVersion, kPrm17ChatFlags},            // version .. ctla_priv
    {kPrmAskPriv, kPrmClassLimits},           // ask_priv .. crashes
    {kPrmRefund, kPrm17Unread462},             // refund .. monitor_height
};

// Runs of string fields: count fields from a version-17 offset to a current one.
struct StringRun {
  size_t old_off, new_off;
  int count;
};
constexpr StringRun kStringRuns[] = {
    {kPrm17InitString, kPrmInitString, kPrm17HeadStrings},
    {kPrm17Protocol, kPrmProtocol, kPrm17ProtocolFields},
    {kPrm17LogoFile, kPrmLogoFile, kPrm17FileStrings},
    {kPrm17Language, kPrmLanguage, kPrm17LanguageFields},
    {kPrm17BadechoPath, kPrmBadechoPath, 1},
    {kPrm17LogFile, kPrmLogFile, 1},
};

void checkpoint(HeapCheck check, int16_t n) {
  if (check) check(n);
}

}  // namespace

int read_prm_v17(FILE* f, const DosDirEntry& entry, Prm* prm, HeapCheck check, FILE* said) {
  checkpoint(check, 54);
  std::unique_ptr<uint8_t[]> old(fault_new_array<uint8_t>(kPrmV17Size));
  if (!old) {
    prm_say(said, "Can't malloc memory for old prm file: %s\n", std::strerror(ENOMEM));
    dos_fclose(f);
    return -1;
  }
  std::memset(old.get(), 0, kPrmV17Size);
  prm_say(said, "Reading PRM file %s, VERSION 17\n", entry.name.c_str());
  if (prm_read_file(f, entry, kPrmV17Size, old.get(), &prm->area, said) != 1) return -1;
  checkpoint(check, 88);

  // Old string fields count from 1.
  int32_t old_text[kPrm17StringCount];
  for (int i = 0; i < kPrm17StringCount; i++)
    old_text[i] = prm_resolve_string(prm->area, le16(old.get() + kPrm17Strings + 2 * i), 1);
  checkpoint(check, 95);

  std::memset(prm->rec, 0, sizeof prm->rec);
  prm->clear_strings();
  for (const Span& s : kSameOffset) std::memcpy(prm->rec + s.from, old.get() + s.from, s.to - s.from);
  // Class limits: every field but the uninterpreted byte.
  for (int c = 0; c < kClassLimitCount; c++) {
    size_t base = kPrm17ClassLimits + size_t(c) * kClSize;
    prm->rec[base + kClClassPriv] = old[base + kClClassPriv];
    std::memcpy(prm->rec + base + kClCume, old.get() + base + kClCume, kClSize - kClCume);
  }
  for (const StringRun& r : kStringRuns)
    for (int i = 0; i < r.count; i++)
      prm->text_at[(r.new_off - kPrmStrings) / 2 + i] = old_text[(r.old_off - kPrm17Strings) / 2 + i];

  prm->rec[kPrmGeneralFlags] |= kGeneralShowtime;
  prm->rec[kPrmLogonAsk] |= kLogonAskCity;
  checkpoint(check, 241);
  return 1;
}
