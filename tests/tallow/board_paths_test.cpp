// Paths stored in the parameter record lie on a mapped drive: a file under
// a path refused there (an unmapped drive, or no drive while the run's
// directory lies on none) is a file that cannot be opened, and standard
// error says why. The control text is then byte for byte the one written
// for the same record when those files are missing, though the host holds
// them where the plain path rules would have found them.
#include <gtest/gtest.h>

#include <sstream>

#include "formats/area_records.h"
#include "tests/support/area_builder.h"
#include "tests/tallow/areas_board.h"

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string kNoD = ": drive D: is not mapped (set WREN_DRIVE_D)";
const std::string kOffDrive =
    ": no drive given and the current directory lies on no mapped drive (set WREN_DRIVE_C or cd into the board)";

// Standard error without its "tallow: " lines; those of them that refuse a
// path; and the others, which name files that could not be read.
void split_err(const std::string& err, std::string* rest, std::string* refusals, std::string* others) {
  std::stringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    const bool named = line.compare(0, 8, "tallow: ") == 0;
    const bool refused = line.find(kNoD) != std::string::npos || line.find(kOffDrive) != std::string::npos;
    *(!named ? rest : refused ? refusals : others) += line + "\n";
  }
}

struct Case {
  const char* name;
  uint8_t version;
  const char* system, *langdir, *netinfo, *charset;  // the stored paths
  const char* cwd;          // below the board's root
  const char* c_drive;      // WREN_DRIVE_C, below the root
  // The same board with the refused paths taken, to nowhere: WREN_DRIVE_D
  // and the run's directory, below the root.
  const char* d_drive;
  const char* taken_cwd;
  std::string refusals;
};

TEST(TallowBoardPaths, ARefusedPathIsAFileThatCannotBeOpened) {
  const Case cases[] = {
      {"unmapped drive, current layout", 18, "D:SYS\\", "D:LANG\\", "", "", "", "", "empty", "",
       "tallow: D:SYS\\NAME.FDX" + kNoD + "\ntallow: D:SYS\\SysFile.Dat" + kNoD + "\ntallow: D:SYS\\NAME.MDX" + kNoD +
           "\ntallow: D:SYS\\SysMsg.Dat" + kNoD + "\ntallow: D:Lang\\English.MNU" + kNoD + "\n"},
      {"unmapped drive, old layout", 17, "D:SYS\\", "C:\\LANG\\", "D:NET\\", "", "", "", "empty", "",
       "tallow: D:SYS\\" + kNoD + "\ntallow: D:NET\\Echo.Ctl" + kNoD + "\ntallow: D:SYS\\Areas.BBS" + kNoD + "\n"},
      {"unmapped drive, character sets", 18, "C:\\SYS\\", "C:\\LANG\\", "", "D:SYS\\CS.DAT", "", "", "empty", "",
       "tallow: D:SYS\\CS.DAT" + kNoD + "\n"},
      {"no drive, run off the drives", 18, "SYS\\", "C:\\LANG\\", "", "", "", "empty", "", "empty",
       "tallow: SYS\\NAME.FDX" + kOffDrive + "\ntallow: SYS\\SysFile.Dat" + kOffDrive + "\ntallow: SYS\\NAME.MDX" +
           kOffDrive + "\ntallow: SYS\\SysMsg.Dat" + kOffDrive + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaBoard board(c.version);
    board.str(kPrmSystemPath, c.system);
    board.str(kPrmLangDir, c.langdir);
    if (c.version == 18) board.prm.str(kPrmLanguage, "ENGLISH").s8(kPrmLanguageCount, 1);
    if (*c.netinfo) board.str(kPrmNetinfoPath, c.netinfo);
    if (*c.charset) board.prm.str(kPrmCharsetName, c.charset);
    // What the plain path rules would find, from the board's root.
    board.put("SysFile.Dat", FareaBuilder("Files", 1, 1).text(kFtDownloadPath, "C:\\F\\").bytes());
    board.put("SysMsg.Dat", MareaBuilder("Mail", 1, 1).text(kMtPath, "C:\\M\\").set8(kMareaCharset, 1).bytes());
    board.put("CS.DAT", charset_file_bytes({"LATIN-1"}));
    board.put("Areas.BBS", "");
    board.put(oarea_file_name(1), OareaBuilder().text(kOareaDownloadPath, kOareaDownloadPathSize, "C:\\F\\").bytes());
    board.put_at("NET/Echo.Ctl", "");
    board.put_at("LANG/ENGLISH.MNU", "not a menu");
    make_dirs(board.root / "empty");
    write_file(board.root / "BBS.PRM", board.prm.bytes());
    const auto run = [&](const char* cwd, const char* d_drive) {
      RunOptions o;
      o.cwd = board.root / cwd;
      o.env = {{"WREN_DRIVE_C", board.root / c.c_drive}, {"SOURCE_DATE_EPOCH", "0"}, {"TZ", "UTC"}};
      if (*d_drive)
        o.env["WREN_DRIVE_D"] = board.root / d_drive;
      else
        o.unset = {"WREN_DRIVE_D"};
      return run_program(PROGRAM_TALLOW, {*cwd ? "../BBS" : "BBS"}, o);  // cwd at most one below
    };
    const RunResult refused = run(c.cwd, ""), taken = run(c.taken_cwd, c.d_drive);
    // Files that could not be read: the control text is incomplete.
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.status, taken.status);
    EXPECT_EQ(refused.out, taken.out);
    std::string rest, refusals, unread, taken_rest, none, missing;
    split_err(refused.err, &rest, &refusals, &unread);
    split_err(taken.err, &taken_rest, &none, &missing);
    EXPECT_EQ(rest, taken_rest);
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_EQ(none, "");
    // Where the path was taken the file is missing, or as unreadable as in
    // the refused run.
    std::stringstream lines(missing);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(ends_with(line, ": No such file or directory") || unread.find(line + "\n") != std::string::npos)
          << line;
  }
}

}  // namespace
