// Reading SysMsg.Dat records: stepping by their parts.
#include <gtest/gtest.h>

#include "formats/area_records.h"
#include "common/le.h"
#include "platform/dos_file.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"

namespace {

// Writes SysMsg.Dat images made by MareaBuilder to a scratch directory and collects records until
// read_marea stops returning 1. The stop must leave area_status at kAreaEnd, even for a file cut
// inside a record. The tests then compare the collected records with what was built.
std::vector<MareaRecord> read_all_mareas(const std::string& bytes) {
  TempDir dir;
  write_file(dir / "SysMsg.Dat", bytes);
  DosFile f(dos_fopen(dir / "sysmsg.dat", "rb"));
  EXPECT_TRUE(f);
  std::vector<MareaRecord> out;
  MareaRecord rec;
  while (read_marea(f.get(), &rec) == 1) out.push_back(rec);
  EXPECT_EQ(area_status, kAreaEnd);
  return out;
}

TEST(MareaRecords, ScanListOfThreeMakesA154ByteRecord) {
  MareaBuilder a("Echo", 1, 1);
  a.scan = {{1, 2}, {3, 4}, {-5, 6}};
  std::string bytes = a.bytes();
  ASSERT_EQ(bytes.size(), 154u);
  // The stored length counts the scan list: 142 bytes before it plus three entries of 4 bytes make
  // 154.
  EXPECT_EQ(le16(reinterpret_cast<const uint8_t*>(bytes.data()) + kMareaRecordLength), 154u);
  auto recs = read_all_mareas(bytes + MareaBuilder("After", 2, 2).bytes());
  ASSERT_EQ(recs.size(), 2u);
  ASSERT_EQ(recs[0].scan.size(), 3u);
  EXPECT_EQ(recs[0].scan[2].net, -5);
  EXPECT_EQ(recs[0].scan[2].node, 6);
  EXPECT_EQ(marea_parts_length(recs[0].fixed), 154u);
  EXPECT_EQ(marea_name(recs[1]), "After");
}

TEST(MareaRecords, PartsDecideWhereTheNextRecordStarts) {
  // A wrong record_length and a scan list in a local area do not put the
  // reader out of step.
  MareaBuilder a("Local", 1, 1);
  a.text(kMtPath, "C:\\M\\").text(kMtSpare, "sp").text(kMtApplication, "app");
  a.scan = {{1, 1}, {2, 2}};
  // 142 leaves out both scan entries and the texts, so stepping by this field would land inside
  // the first record and miss "Second".
  a.record_length = 142;
  auto recs = read_all_mareas(a.bytes() + MareaBuilder("Second", 2, 2).echo_tag("TAG").bytes());
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].texts[kMtPath], "C:\\M\\");
  EXPECT_EQ(recs[0].texts[kMtApplication], "app");
  EXPECT_EQ(marea_name(recs[1]), "Second");
  EXPECT_EQ(marea_echo_tag(recs[1]), "TAG");
}

TEST(MareaRecords, CutInsideTheScanList) {
  MareaBuilder a("Cut", 1, 1);
  a.scan = {{1, 2}, {3, 4}};
  a.text(kMtApplication, "tail");
  std::string bytes = a.bytes();
  // Six bytes of the list hold one whole 4-byte entry and half of the next, which is dropped.
  auto recs = read_all_mareas(bytes.substr(0, 142 + 6));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_TRUE(recs[0].cut_short);
  EXPECT_EQ(recs[0].scan.size(), 1u);
  EXPECT_EQ(recs[0].texts[kMtApplication], "");
}

}  // namespace
