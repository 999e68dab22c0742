// The two parameter-file loaders, called directly.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "testkit/files.h"
#include "testkit/prm_builder.h"

namespace {

// Builds parameter files with PrmBuilder, writes each as BBS.PRM in a scratch directory and passes
// it to the version 17 or version 18 loader. What comes back is the loader's result, the filled
// Prm and the text it printed to standard error. Both loaders fill the same Prm, so the version 17
// tests write with the kPrm17 offsets where the layouts differ and read back with the version 18
// ones.
struct Loaded {
  int result = 0;
  Prm prm;
  std::string err;
};

Loaded load(const std::string& bytes) {
  TempDir dir;
  std::string path = dir / "BBS.PRM";
  write_file(path, bytes);
  Loaded l;
  DosDirEntry entry;
  EXPECT_TRUE(dos_find_file(path, &entry));
  FILE* f = dos_fopen(path, "rb");
  EXPECT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  // The first byte picks the loader. An empty file or any version other than 17 goes to the
  // version 18 loader, and the size check keeps bytes[0] from being read as a version when there
  // is none.
  l.result = bytes.size() > 0 && uint8_t(bytes[0]) == kPrmVersion17 ? read_prm_v17(f, entry, &l.prm)
                                                                   : read_prm_v18(f, entry, &l.prm);
  l.err = testing::internal::GetCapturedStderr();
  return l;
}

// Asks has() first, so a missing string shows as a marker and stays distinct from one that is
// present but empty.
std::string text(const Prm& p, size_t off) { return p.has(off) ? p.str(off) : "<absent>"; }

TEST(PrmLoader, V18RecordWithoutStringAreaHasEveryStringAbsent) {
  // Cutting at the record size leaves no byte of string area. The file is still accepted, since
  // only the fixed record is required.
  std::string bytes = PrmBuilder().u8(kPrmTask, 3).bytes().substr(0, kPrmV18Size);
  ASSERT_EQ(bytes.size(), kPrmV18Size);
  Loaded l = load(bytes);
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(l.err, "Reading PRM file BBS.PRM, VERSION 1\n");
  EXPECT_EQ(l.prm.u8(kPrmTask), 3);
  // Each string has a two-byte offset slot, hence the step of 2.
  for (int i = 0; i < kPrmStringCount; i++) EXPECT_FALSE(l.prm.has(kPrmStrings + 2 * size_t(i))) << i;
}

TEST(PrmLoader, V18OffsetZeroIsAbsentAndOtherOffsetsCountFromTheArea) {
  PrmBuilder b;
  b.add_raw(std::string("X\0", 2));               // area offsets 1-2
  b.str(kPrmSystemName, "Board").str(kPrmDialPrefix, "");
  // Points straight at the raw bytes: offset 1 is the X and offset 2 its NUL. The explicit length
  // of 2 above keeps that NUL in the std::string.
  b.str_at(kPrmSysopName, 1);
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(text(l.prm, kPrmSystemName), "Board");
  EXPECT_EQ(text(l.prm, kPrmSysopName), "X");
  EXPECT_EQ(text(l.prm, kPrmDialPrefix), "");     // present but empty
  EXPECT_EQ(text(l.prm, kPrmInitString), "<absent>");
  EXPECT_EQ(text(l.prm, kPrmLogFile), "<absent>");
}

TEST(PrmLoader, StringOutsideTheAreaOrWithoutNulIsAbsent) {
  PrmBuilder b;
  size_t good = b.add_text("GOOD");
  b.str_at(kPrmSystemName, good);
  b.str_raw(kPrmSysopName, 0xFFFF);              // far past the end
  // This must be added last, because any text after it would bring a NUL and end the string.
  size_t tail = b.add_raw("NOTERMINATOR");         // runs to the end of the file
  b.str_at(kPrmTempPath, tail);
  // The 12 letters occupy tail to tail + 11, so tail + 12 is the first offset outside the area.
  b.str_raw(kPrmMiscPath, uint16_t(tail + 12));   // exactly the end of the area
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(text(l.prm, kPrmSystemName), "GOOD");
  EXPECT_EQ(text(l.prm, kPrmSysopName), "<absent>");
  EXPECT_EQ(text(l.prm, kPrmTempPath), "<absent>");
  EXPECT_EQ(text(l.prm, kPrmMiscPath), "<absent>");
}

TEST(PrmLoader, FileShorterThanItsRecordIsRefused) {
  struct Case {
    uint8_t version;
    size_t size;
    const char* err;
  } cases[] = {
      {18, kPrmV18Size - 1,
       "Reading PRM file BBS.PRM, VERSION 1\nCan't read PRM file: shorter than its 796-byte record\n"},
      {18, 4, "Reading PRM file BBS.PRM, VERSION 1\nCan't read PRM file: shorter than its 796-byte record\n"},
      {17, kPrmV17Size - 1,
       "Reading PRM file BBS.PRM, VERSION 17\nCan't read PRM file: shorter than its 625-byte record\n"},
  };
  for (const Case& c : cases) {
    // The cut keeps the version byte even at 4 bytes, so load() still picks the loader under test.
    // One byte less than the record, 795 or 624, is already refused.
    Loaded l = load(PrmBuilder(c.version).bytes().substr(0, c.size));
    EXPECT_EQ(l.result, -1) << c.size;
    EXPECT_EQ(l.err, c.err);
  }
}

TEST(PrmLoader, StringAreaBeyondSixtyFourKiBIsNotRead) {
  PrmBuilder b;
  b.add_raw(std::string(70000, 'x'));
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  // Offsets are 16 bits wide and cannot name a byte past 65535. The surplus of the 70000 bytes is
  // dropped and the load still succeeds.
  EXPECT_EQ(l.prm.area.size(), kPrmStringAreaMax);
}

TEST(PrmLoader, V17OffsetsCountFromOne) {
  PrmBuilder b(17);
  size_t first = b.add_text("FIRST");              // area offset 0, stored as 1
  b.str_at(kPrm17InitString, first);
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(l.err, "Reading PRM file BBS.PRM, VERSION 17\n");
  // Taking the stored 1 as a count from zero would give "IRST". The string is also read through
  // its version 18 slot, so the move of the slot is covered too.
  EXPECT_EQ(text(l.prm, kPrmInitString), "FIRST");
}

TEST(PrmLoader, V17ConversionMovesEveryField) {
  PrmBuilder b(17);
  // Bytes before 484 that sit where version 18 has them.
  b.u8(kPrmTask, 2).address(kPrmAddress + 14 * kNaSize, 1, 2, 3, 4);
  // The flags are stored without the bit that the conversion is expected to add.
  b.u16(kPrmMaxBaud, 9600).u8(kPrmGeneralFlags, 0x02).u8(kPrmCtlaPriv, 0x60);
  b.u8(kPrm17ChatFlags, 1);                       // not read
  b.u8(kPrmAssumePriv + 15, 0xD0).u8(kPrmCrashes, 7);
  size_t last_class = kPrmClassLimits + 11 * kClSize;
  // 0xEE marks the unused byte between fields that must survive, so a plain copy of the whole
  // class entry would show up below.
  b.u8(last_class + kClClassPriv, 0x50).u8(last_class + kClUnused, 0xEE).u16(last_class + kClFileBaud, 2400);
  b.u8(kPrm17Unread364, 0x12);                    // where version 18 keeps the function keys
  b.u16(kPrmHighFile, 300).u8(kPrmLogonAsk, 0x01).s8(kPrmExpireDays, -1).u8(kPrmMonitorHeight, 25);
  b.u8(kPrm17Unread462, 0x34);                    // where version 18 keeps logon_xdays
  // String runs, first and last of each.
  b.str(kPrm17InitString, "ATZ").str(kPrm17InitString + 36, "YY-MM-DD");
  // Slots are two bytes wide, so + 14 is the eighth protocol. Filling the first and last slot of a
  // run catches a wrong start as well as a wrong length.
  b.str(kPrm17Protocol, "ZMODEM").str(kPrm17Protocol + 14, "KERMIT");
  b.str(kPrm17LogoFile, "LOGO").str(kPrm17LogoFile + 64, "XTGONE");
  b.str(kPrm17Language, "ENGLISH").str(kPrm17Language + 10, "DUTCH");
  b.str(kPrm17BadechoPath, "C:\\BAD\\").str(kPrm17LogFile, "C:\\LOG");
  b.str(kPrm17UnreadStrings, "IGNORED").str(kPrm17UnreadStrings + 2, "IGNORED");
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  const Prm& p = l.prm;
  EXPECT_EQ(p.u8(kPrmVersion), 17);
  EXPECT_EQ(p.u8(kPrmTask), 2);
  EXPECT_EQ(p.s16(kPrmAddress + 14 * kNaSize + kNaPoint), 4);
  EXPECT_EQ(p.u16(kPrmMaxBaud), 9600);
  // The stored 0x02 stays and the conversion sets the showtime bit on top; logon_ask gains its
  // city bit the same way.
  EXPECT_EQ(p.u8(kPrmGeneralFlags), 0x02 | kGeneralShowtime);
  EXPECT_EQ(p.u8(kPrmCtlaPriv), 0x60);
  EXPECT_EQ(p.u8(kPrmChatFlags), 0);
  EXPECT_EQ(p.u8(kPrmAssumePriv + 15), 0xD0);
  EXPECT_EQ(p.u8(kPrmCrashes), 7);
  EXPECT_EQ(p.u8(last_class + kClClassPriv), 0x50);
  EXPECT_EQ(p.u8(last_class + kClUnused), 0);
  EXPECT_EQ(p.u16(last_class + kClFileBaud), 2400);
  // The 0x12 stored at this place in the version 17 record must not turn up as a function key.
  for (size_t i = 0; i < kFkeyCount * kFkeySize; i++) EXPECT_EQ(p.u8(kPrmFkeys + i), 0) << i;
  EXPECT_EQ(p.u16(kPrmHighFile), 300);
  EXPECT_EQ(p.u8(kPrmLogonAsk), 0x01 | kLogonAskCity);
  EXPECT_EQ(p.s8(kPrmExpireDays), -1);
  EXPECT_EQ(p.u8(kPrmMonitorHeight), 25);
  // Everything from logon_xdays up to the string offsets must be zero, including the byte where
  // version 17 held 0x34.
  for (size_t off = kPrmLogonXdays; off < kPrmStrings; off++) EXPECT_EQ(p.u8(off), 0) << off;

  EXPECT_EQ(text(p, kPrmInitString), "ATZ");
  EXPECT_EQ(text(p, kPrmDateFormat), "YY-MM-DD");
  EXPECT_EQ(text(p, kPrmProtocol), "ZMODEM");
  EXPECT_EQ(text(p, kPrmProtocol + 14), "KERMIT");
  // The ninth slot lies past the eight that were moved; a run copied too far would fill it.
  EXPECT_EQ(text(p, kPrmProtocol + 16), "<absent>");
  EXPECT_EQ(text(p, kPrmLogoFile), "LOGO");
  EXPECT_EQ(text(p, kPrmXtgoneFile), "XTGONE");
  EXPECT_EQ(text(p, kPrmLanguage), "ENGLISH");
  EXPECT_EQ(text(p, kPrmLanguage + 10), "DUTCH");
  EXPECT_EQ(text(p, kPrmLanguage + 12), "<absent>");
  EXPECT_EQ(text(p, kPrmBadechoPath), "C:\\BAD\\");
  EXPECT_EQ(text(p, kPrmLogFile), "C:\\LOG");
  // These slots get nothing from a version 17 file, and the "IGNORED" texts must not land in them.
  for (size_t off : {kPrmEchotossDir, kPrmCharsetName, kPrmConfigFile, kPrmMainmenuFile,
                     kPrmSysopmenuFile, kPrmInterlineFile, kPrmUnusedStrings1})
    EXPECT_EQ(text(p, off), "<absent>") << off;
}

}  // namespace
