// Reading SysFile.Dat records and old-layout files one at a time.
#include <gtest/gtest.h>

#include "formats/area_records.h"
#include "platform/dos_file.h"
#include "testkit/area_builder.h"
#include "testkit/files.h"

namespace {

// Reads every record of `bytes`; returns their names and whether each was cut.
std::vector<std::pair<std::string, bool>> read_all_fareas(const std::string& bytes,
                                                          std::vector<FareaRecord>* records = nullptr) {
  TempDir dir;
  write_file(dir / "SysFile.Dat", bytes);
  // The name on disk is SysFile.Dat, so this open succeeds only if dos_fopen ignores case.
  DosFile f(dos_fopen(dir / "SYSFILE.DAT", "rb"));
  EXPECT_TRUE(f);
  std::vector<std::pair<std::string, bool>> out;
  FareaRecord rec;
  while (read_farea(f.get(), &rec) == 1) {
    out.emplace_back(farea_name(rec), rec.cut_short);
    if (records) records->push_back(rec);
  }
  // The loop ends on any result but 1, so area_status has to tell a plain end of file from a read
  // error. A tail too short for a record must also count as the end.
  EXPECT_EQ(area_status, kAreaEnd);
  return out;
}

TEST(FareaRecords, ZeroLengthsTakeTheFixedPartOnly) {
  std::string one = FareaBuilder("One", 1, 1).bytes();
  // With no texts a record is its fixed part alone. The cut-short test below counts its offsets
  // from these 126 bytes.
  ASSERT_EQ(one.size(), 126u);
  auto got = read_all_fareas(one + FareaBuilder("Two", 2, 2).bytes());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, "One");
  EXPECT_EQ(got[1].first, "Two");
  EXPECT_FALSE(got[1].second);
}

TEST(FareaRecords, TextsFollowInFileOrderAndApplicationIsSixteenBits) {
  FareaBuilder a("Big", 5, 9);
  // Each text gets the letter of its own index, so a text read out of order shows up as a wrong
  // letter: index 0 is "a", index 10 is "k".
  for (int t = 0; t < kFareaTextCount; ++t) a.text(FareaText(t), std::string(1, char('a' + t)));
  // 300 does not fit in one byte: a length cut to 8 bits would be 44, and the next record would
  // then be read from the middle of this text.
  a.text(kFtApplication, std::string(300, 'x'));
  std::vector<FareaRecord> recs;
  auto got = read_all_fareas(a.bytes() + FareaBuilder("Next", 6, 10).bytes(), &recs);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].first, "Next");
  EXPECT_EQ(recs[0].texts[kFtApplication].size(), 300u);
  EXPECT_EQ(farea_text_length(recs[0].fixed, kFtApplication), 300u);
  EXPECT_EQ(recs[0].texts[kFtTitle], "a");
  EXPECT_EQ(recs[0].texts[kFtSpare], "k");
}

TEST(FareaRecords, CutShortFilesStopCleanly) {
  std::string rec = FareaBuilder("Cut", 1, 1).text(kFtTitle, "Title").text(kFtHelp, "HELP").bytes();
  // Inside the fixed part: no record at all.
  EXPECT_TRUE(read_all_fareas(rec.substr(0, 125)).empty());
  // Inside the texts: the record, cut short, then the end.
  std::vector<FareaRecord> recs;
  // 128 bytes are the 126 of the fixed part and two of "Title", so the title comes back as "Ti"
  // and the help text, wholly past the cut, as empty.
  auto got = read_all_fareas(rec.substr(0, 128), &recs);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].second);
  EXPECT_EQ(recs[0].texts[kFtTitle], "Ti");
  EXPECT_EQ(recs[0].texts[kFtHelp], "");
  EXPECT_TRUE(read_all_fareas("").empty());
}

TEST(FareaRecords, NameWithoutTerminatorStaysInItsField) {
  FareaBuilder a("", 1, 1);
  // Filling the whole field leaves no room for a zero byte, so farea_name has to stop at the
  // field's size instead of running on into the next field.
  for (size_t i = 0; i < kFareaNameSize; ++i) a.set8(kFareaName + i, 'N');
  auto got = read_all_fareas(a.bytes());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, std::string(32, 'N'));
}

TEST(OareaRecords, OnlyWholeFilesDefineAreas) {
  TempDir dir;
  std::string full = OareaBuilder().text(kOareaDownloadPath, kOareaDownloadPathSize, "C:\\F\\").bytes();
  write_file(dir / "SYSTEM05.DAT", full);
  write_file(dir / "SYSTEM03.DAT", full.substr(0, 511));
  OareaRecord rec;
  EXPECT_EQ(read_oarea(dir / "system05.dat", &rec), 1);
  EXPECT_EQ(oarea_text(rec, kOareaDownloadPath, kOareaDownloadPathSize), "C:\\F\\");
  // Each failure below returns the same -1, so area_status is checked right after each call,
  // before the next one can change it.
  EXPECT_EQ(read_oarea(dir / "SYSTEM03.DAT", &rec), -1);
  EXPECT_EQ(area_status, kAreaShortFile);
  EXPECT_EQ(read_oarea(dir / "SYSTEM04.DAT", &rec), -1);
  EXPECT_EQ(area_status, kAreaNoFile);
  make_dirs(dir / "SYSTEM06.DAT");  // opens, but does not read: no short file
  EXPECT_EQ(read_oarea(dir / "SYSTEM06.DAT", &rec), -1);
  EXPECT_EQ(area_status, kAreaReadError);
  EXPECT_EQ(oarea_file_name(5), "SYSTEM05.DAT");
  // The number is written as two uppercase hex digits, which 5 alone would not show: 254 is FE.
  EXPECT_EQ(oarea_file_name(254), "SYSTEMFE.DAT");
}

}  // namespace
