// The two parameter-file loaders, called directly.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/prm.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "tests/support/files.h"
#include "tests/support/prm_builder.h"

namespace {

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
  l.result = bytes.size() > 0 && uint8_t(bytes[0]) == PRM_VERSION_17 ? read_prm_v17(f, entry, &l.prm)
                                                                   : read_prm_v18(f, entry, &l.prm);
  l.err = testing::internal::GetCapturedStderr();
  return l;
}

std::string text(const Prm& p, size_t off) { return p.has(off) ? p.str(off) : "<absent>"; }

TEST(PrmLoader, V18RecordWithoutStringAreaHasEveryStringAbsent) {
  std::string bytes = PrmBuilder().u8(PRM_TASK, 3).bytes().substr(0, PRM_V18_SIZE);
  ASSERT_EQ(bytes.size(), PRM_V18_SIZE);
  Loaded l = load(bytes);
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(l.err, "Reading PRM file BBS.PRM, VERSION 1\n");
  EXPECT_EQ(l.prm.u8(PRM_TASK), 3);
  for (int i = 0; i < PRM_STRING_COUNT; i++) EXPECT_FALSE(l.prm.has(PRM_STRINGS + 2 * size_t(i))) << i;
}

TEST(PrmLoader, V18OffsetZeroIsAbsentAndOtherOffsetsCountFromTheArea) {
  PrmBuilder b;
  b.add_raw(std::string("X\0", 2));               // area offsets 1-2
  b.str(PRM_SYSTEM_NAME, "Board").str(PRM_DIAL_PREFIX, "");
  b.str_at(PRM_SYSOP_NAME, 1);
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(text(l.prm, PRM_SYSTEM_NAME), "Board");
  EXPECT_EQ(text(l.prm, PRM_SYSOP_NAME), "X");
  EXPECT_EQ(text(l.prm, PRM_DIAL_PREFIX), "");     // present but empty
  EXPECT_EQ(text(l.prm, PRM_INIT_STRING), "<absent>");
  EXPECT_EQ(text(l.prm, PRM_LOG_FILE), "<absent>");
}

TEST(PrmLoader, StringOutsideTheAreaOrWithoutNulIsAbsent) {
  PrmBuilder b;
  size_t good = b.add_text("GOOD");
  b.str_at(PRM_SYSTEM_NAME, good);
  b.str_raw(PRM_SYSOP_NAME, 0xFFFF);              // far past the end
  size_t tail = b.add_raw("NOTERMINATOR");         // runs to the end of the file
  b.str_at(PRM_TEMP_PATH, tail);
  b.str_raw(PRM_MISC_PATH, uint16_t(tail + 12));   // exactly the end of the area
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(text(l.prm, PRM_SYSTEM_NAME), "GOOD");
  EXPECT_EQ(text(l.prm, PRM_SYSOP_NAME), "<absent>");
  EXPECT_EQ(text(l.prm, PRM_TEMP_PATH), "<absent>");
  EXPECT_EQ(text(l.prm, PRM_MISC_PATH), "<absent>");
}

TEST(PrmLoader, FileShorterThanItsRecordIsRefused) {
  struct Case {
    uint8_t version;
    size_t size;
    const char* err;
  } cases[] = {
      {18, PRM_V18_SIZE - 1,
       "Reading PRM file BBS.PRM, VERSION 1\nCan't read PRM file: shorter than its 796-byte record\n"},
      {18, 4, "Reading PRM file BBS.PRM, VERSION 1\nCan't read PRM file: shorter than its 796-byte record\n"},
      {17, PRM_V17_SIZE - 1,
       "Reading PRM file BBS.PRM, VERSION 17\nCan't read PRM file: shorter than its 625-byte record\n"},
  };
  for (const Case& c : cases) {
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
  EXPECT_EQ(l.prm.area.size(), PRM_STRING_AREA_MAX);
}

TEST(PrmLoader, V17OffsetsCountFromOne) {
  PrmBuilder b(17);
  size_t first = b.add_text("FIRST");              // area offset 0, stored as 1
  b.str_at(PRM17_INIT_STRING, first);
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  EXPECT_EQ(l.err, "Reading PRM file BBS.PRM, VERSION 17\n");
  EXPECT_EQ(text(l.prm, PRM_INIT_STRING), "FIRST");
}

TEST(PrmLoader, V17ConversionMovesEveryField) {
  PrmBuilder b(17);
  // Bytes before 484 that sit where version 18 has them.
  b.u8(PRM_TASK, 2).address(PRM_ADDRESS + 14 * NA_SIZE, 1, 2, 3, 4);
  b.u16(PRM_MAX_BAUD, 9600).u8(PRM_GENERAL_FLAGS, 0x02).u8(PRM_CTLA_PRIV, 0x60);
  b.u8(PRM17_CHAT_FLAGS, 1);                       // not read
  b.u8(PRM_ASSUME_PRIV + 15, 0xD0).u8(PRM_CRASHES, 7);
  size_t last_class = PRM_CLASS_LIMITS + 11 * CL_SIZE;
  b.u8(last_class + CL_CLASS_PRIV, 0x50).u8(last_class + CL_UNUSED, 0xEE).u16(last_class + CL_FILE_BAUD, 2400);
  b.u8(PRM17_UNREAD_364, 0x12);                    // where version 18 keeps the function keys
  b.u16(PRM_HIGH_FILE, 300).u8(PRM_LOGON_ASK, 0x01).s8(PRM_EXPIRE_DAYS, -1).u8(PRM_MONITOR_HEIGHT, 25);
  b.u8(PRM17_UNREAD_462, 0x34);                    // where version 18 keeps logon_xdays
  // String runs, first and last of each.
  b.str(PRM17_INIT_STRING, "ATZ").str(PRM17_INIT_STRING + 36, "YY-MM-DD");
  b.str(PRM17_PROTOCOL, "ZMODEM").str(PRM17_PROTOCOL + 14, "KERMIT");
  b.str(PRM17_LOGO_FILE, "LOGO").str(PRM17_LOGO_FILE + 64, "XTGONE");
  b.str(PRM17_LANGUAGE, "ENGLISH").str(PRM17_LANGUAGE + 10, "DUTCH");
  b.str(PRM17_BADECHO_PATH, "C:\\BAD\\").str(PRM17_LOG_FILE, "C:\\LOG");
  b.str(PRM17_UNREAD_STRINGS, "IGNORED").str(PRM17_UNREAD_STRINGS + 2, "IGNORED");
  Loaded l = load(b.bytes());
  ASSERT_EQ(l.result, 1);
  const Prm& p = l.prm;
  EXPECT_EQ(p.u8(PRM_VERSION), 17);
  EXPECT_EQ(p.u8(PRM_TASK), 2);
  EXPECT_EQ(p.s16(PRM_ADDRESS + 14 * NA_SIZE + NA_POINT), 4);
  EXPECT_EQ(p.u16(PRM_MAX_BAUD), 9600);
  EXPECT_EQ(p.u8(PRM_GENERAL_FLAGS), 0x02 | GENERAL_SHOWTIME);
  EXPECT_EQ(p.u8(PRM_CTLA_PRIV), 0x60);
  EXPECT_EQ(p.u8(PRM_CHAT_FLAGS), 0);
  EXPECT_EQ(p.u8(PRM_ASSUME_PRIV + 15), 0xD0);
  EXPECT_EQ(p.u8(PRM_CRASHES), 7);
  EXPECT_EQ(p.u8(last_class + CL_CLASS_PRIV), 0x50);
  EXPECT_EQ(p.u8(last_class + CL_UNUSED), 0);
  EXPECT_EQ(p.u16(last_class + CL_FILE_BAUD), 2400);
  for (size_t i = 0; i < FKEY_COUNT * FKEY_SIZE; i++) EXPECT_EQ(p.u8(PRM_FKEYS + i), 0) << i;
  EXPECT_EQ(p.u16(PRM_HIGH_FILE), 300);
  EXPECT_EQ(p.u8(PRM_LOGON_ASK), 0x01 | LOGON_ASK_CITY);
  EXPECT_EQ(p.s8(PRM_EXPIRE_DAYS), -1);
  EXPECT_EQ(p.u8(PRM_MONITOR_HEIGHT), 25);
  for (size_t off = PRM_LOGON_XDAYS; off < PRM_STRINGS; off++) EXPECT_EQ(p.u8(off), 0) << off;

  EXPECT_EQ(text(p, PRM_INIT_STRING), "ATZ");
  EXPECT_EQ(text(p, PRM_DATE_FORMAT), "YY-MM-DD");
  EXPECT_EQ(text(p, PRM_PROTOCOL), "ZMODEM");
  EXPECT_EQ(text(p, PRM_PROTOCOL + 14), "KERMIT");
  EXPECT_EQ(text(p, PRM_PROTOCOL + 16), "<absent>");
  EXPECT_EQ(text(p, PRM_LOGO_FILE), "LOGO");
  EXPECT_EQ(text(p, PRM_XTGONE_FILE), "XTGONE");
  EXPECT_EQ(text(p, PRM_LANGUAGE), "ENGLISH");
  EXPECT_EQ(text(p, PRM_LANGUAGE + 10), "DUTCH");
  EXPECT_EQ(text(p, PRM_LANGUAGE + 12), "<absent>");
  EXPECT_EQ(text(p, PRM_BADECHO_PATH), "C:\\BAD\\");
  EXPECT_EQ(text(p, PRM_LOG_FILE), "C:\\LOG");
  for (size_t off : {PRM_ECHOTOSS_DIR, PRM_CHARSET_NAME, PRM_CONFIG_FILE, PRM_MAINMENU_FILE,
                     PRM_SYSOPMENU_FILE, PRM_INTERLINE_FILE, PRM_UNUSED_STRINGS_1})
    EXPECT_EQ(text(p, off), "<absent>") << off;
}

}  // namespace
