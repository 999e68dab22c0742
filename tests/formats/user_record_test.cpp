// The shared user record: field views and whole-record reads.
#include <gtest/gtest.h>

#include <string>

#include "common/le.h"
#include "formats/user_record.h"
#include "platform/dos_file.h"
#include "testkit/files.h"
#include "testkit/user_builder.h"

namespace {

TEST(UserRecord, NameStopsAtTerminatorOrFieldEnd) {
  UserBuilder u("John Smith");
  // "John Smith" takes ten bytes and its NUL one, so the junk starts at 11 and runs to the end of
  // the field.
  u.fill(kUsrName + 11, kUsrNameSize - 11, 'x');  // junk after the terminator
  EXPECT_EQ(usr_name(u.rec), "John Smith");
  EXPECT_TRUE(usr_name_terminated(u.rec));

  // A name filling all 36 bytes, followed by the city: the name ends at the field.
  UserBuilder full(std::string(40, 'N'));
  // Forty letters leave no NUL in the 36-byte field. A read that went on to the next NUL would add
  // the city to the name.
  full.text(kUsrCity, kUsrCitySize, "Springfield");
  EXPECT_EQ(usr_name(full.rec), std::string(kUsrNameSize, 'N'));
  EXPECT_FALSE(usr_name_terminated(full.rec));
}

TEST(UserRecord, FieldsFollowEachOtherWithoutPadding) {
  // Every field of the record's table in order, with its width: each starts
  // where the previous one ends and the last ends at byte 1024.
  size_t at = 0;
  for (const RecordField& f : kUsrFields) {
    EXPECT_EQ(f.offset, at) << f.name;
    at = f.end();
  }
  EXPECT_EQ(at, kUsrSize);
  // The fields the programs of the suite read or write, at their bytes.
  EXPECT_EQ(kUsrName, 0u);
  EXPECT_EQ(kUsrPwd, 72u);
  EXPECT_EQ(kUsrFudate, 236u);
  EXPECT_EQ(kUsrCallerId, 240u);
  EXPECT_EQ(kUsrLastread, 256u);
  EXPECT_EQ(kUsrWrenId, 768u);
  EXPECT_EQ(kUsrExternId, 772u);
  EXPECT_EQ(kUsrExternInf, 800u);
}

TEST(UserRecord, LastreadViewCoversBytes256To767) {
  UserBuilder u("A");
  // Area n lies at 256 + 2 * n, low byte first. Area 255 therefore takes bytes 766 and 767, right
  // before the marker at 768.
  u.lastread(0, 0x1234).lastread(255, 0xBEEF);
  EXPECT_EQ(u.rec[256], 0x34);
  EXPECT_EQ(u.rec[257], 0x12);
  EXPECT_EQ(u.rec[766], 0xEF);
  EXPECT_EQ(u.rec[767], 0xBE);
  EXPECT_EQ(usr_lastread(u.rec, 0), 0x1234);
  EXPECT_EQ(usr_lastread(u.rec, 255), 0xBEEF);
  EXPECT_EQ(u.rec[kUsrWrenId], 0);  // area 255 does not reach the marker
  EXPECT_EQ(usr_lastread(u.rec, 256), 0);  // out of range reads as none
}

TEST(UserRecord, MarkerIsFourBytesInFileOrder) {
  struct Case {
    std::string bytes;
    bool marked;
  } cases[] = {{"WREN", true}, {"NERW", false}, {"wren", false}, {std::string(4, '\0'), false}};
  // The bytes must match in both order and case. "NERW" is what storing the number checked below
  // with its high byte first would give.
  for (const Case& c : cases) {
    UserBuilder u("A");
    u.text(kUsrWrenId, kUsrWrenIdSize, c.bytes);
    EXPECT_EQ(usr_has_wren_marker(u.rec), c.marked) << c.bytes;
  }
  UserBuilder u("A");
  u.wren_marker();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(u.rec + kUsrWrenId), 4), "WREN");
  EXPECT_EQ(le32(u.rec + kUsrWrenId), 0x4E455257u);
}

TEST(UserRecord, ReadsWholeRecordsAndIgnoresTrailingPiece) {
  TempDir dir;
  // 1023 bytes are one short of a record, the longest piece that must still not count as a user.
  std::string file = user_file_bytes(std::vector<std::string>{"One", "Two"}) + std::string(1023, 'z');
  write_file(dir / "USER.DAT", file);
  DosFile f(dos_fopen(dir / "USER.DAT", "rb"));
  ASSERT_TRUE(f);
  uint8_t rec[kUsrSize];
  ASSERT_EQ(read_usr(f.get(), rec), 1);
  EXPECT_EQ(usr_name(rec), "One");
  ASSERT_EQ(read_usr(f.get(), rec), 1);
  EXPECT_EQ(usr_name(rec), "Two");
  // The leftover piece gives the same result as a plain end of file: -1 with usr_status at
  // kUsrEnd, so a caller does not see it as a read error.
  EXPECT_EQ(read_usr(f.get(), rec), -1);
  EXPECT_EQ(usr_status, kUsrEnd);
}

// Many records in one read: whole ones only, a short count at the end of
// the file is its end, and a stream that cannot read is an error.
TEST(UserRecord, ReadsManyRecordsAtOnce) {
  TempDir dir;
  const std::vector<std::string> names = {"One", "Two", "Three"};
  write_file(dir / "USER.DAT", user_file_bytes(names) + std::string(1000, 'z'));
  DosFile f(dos_fopen(dir / "USER.DAT", "rb"));
  ASSERT_TRUE(f);
  std::vector<uint8_t> recs(4 * kUsrSize);
  size_t got = 9;
  ASSERT_EQ(read_usrs(f.get(), recs.data(), 2, &got), 1);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(usr_status, kUsrOk);
  EXPECT_EQ(usr_name(recs.data() + kUsrSize), "Two");
  EXPECT_EQ(read_usrs(f.get(), recs.data(), 4, &got), -1);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(usr_name(recs.data()), "Three");
  EXPECT_EQ(usr_status, kUsrEnd);

  DosFile w(dos_fopen(dir / "USER.DAT", "ab"));  // open for writing only
  ASSERT_TRUE(w);
  EXPECT_EQ(read_usrs(w.get(), recs.data(), 4, &got), -1);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(usr_status, kUsrReadError);
}

TEST(UserRecord, WriteKeepsEveryByte) {
  TempDir dir;
  UserBuilder u("Kept");
  // Multiplying by 7 gives 256 different byte values before the pattern repeats, so shifted or
  // swapped bytes would not go unnoticed. The name is left alone.
  for (size_t i = kUsrCity; i < kUsrSize; ++i) u.rec[i] = uint8_t(i * 7);
  {
    // The inner block ends the life of this handle before the file is read back, so that buffered
    // bytes are on disk by then.
    DosFile f(dos_fopen(dir / "OUT.DAT", "wb"));
    ASSERT_TRUE(f);
    ASSERT_EQ(write_usr(f.get(), u.rec), 1);
  }
  EXPECT_EQ(read_file(dir / "OUT.DAT"), u.bytes());
}

}  // namespace
