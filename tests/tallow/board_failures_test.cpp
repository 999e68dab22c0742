// TALLOW on the sample board when a file it reads cannot be read: a
// read-only board, an unreadable or held index, a missing or held area or
// menu file, an unmapped drive. Each case: the exit status, both streams
// byte for byte, and every file of the board (bytes and modification time)
// as it was. TALLOW writes nothing into what it reads, not even the control
// record of an index.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "tests/overlap/board_state.h"
#include "tests/support/index_image.h"

namespace {

// The sample board with its files aged (a write of the run shows).
void lay_out(const std::string& root) {
  copy_sample_board(root);
  age_files(root);
}

// TALLOW BBS on the board in `root` as the user who owns it.
RunResult run_as_owner(const std::string& root, const std::string& program, bool mapped = true) {
  RunOptions o{root, {{"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "UTC"}}, {}, "", false};
  if (mapped)
    o.env["WREN_DRIVE_C"] = root;
  else
    o.unset = {"WREN_DRIVE_C"};
  return run_as_owner(root, SETPRIV_COMMAND, program, {"BBS"}, o);
}

// `text` with `added` after the first `marker`.
std::string with_after(const std::string& text, const std::string& marker, const std::string& added) {
  const size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return at == std::string::npos ? text : text.substr(0, at + marker.size()) + added + text.substr(at + marker.size());
}
// `text` without the first `piece`.
std::string without(const std::string& text, const std::string& piece) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(at + piece.size());
}
// `text` without what stands between the first `from` and the next `to`,
// both included.
std::string without_between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from), end = text.find(to, at);
  EXPECT_TRUE(at != std::string::npos && end != std::string::npos) << from;
  return at == std::string::npos || end == std::string::npos ? text : text.substr(0, at) + text.substr(end + to.size());
}

const std::string kFileAreas = "\nFile Area definitions...\n";
const std::string kMessageAreas = "\nMessage Area definitions...\n";
const std::string kMenus = "\nMenu definitions...\n";
const std::string kFileNames = "\tNAME\tIncoming\n\tNAME\tNew\n";  // the first file area's further names

// The run as it must be: the clean run's streams, changed.
struct Expected {
  int status;
  std::string out, err;
};

struct Case {
  const char* name;
  std::function<void(const std::string& root)> change;  // what makes the board fail
  const char* held;                                     // held exclusively by another program ("": none)
  bool mapped;                                          // WREN_DRIVE_C set
  std::function<Expected(const RunResult& clean, const std::string& root)> expected;
};

TEST(TallowBoardFailures, EachIsNamedAndTheBoardIsLeftAsItWas) {
  TempDir clean_dir;
  lay_out(clean_dir.path());
  const RunResult clean = run_as_owner(clean_dir.path(), PROGRAM_TALLOW);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const auto chmod_in = [](const char* path, mode_t mode) {
    return [=](const std::string& root) { ASSERT_EQ(::chmod((root + "/" + path).c_str(), mode), 0); };
  };
  const auto nothing = [](const std::string&) {};
  const auto names_lost = [](const RunResult& c, const std::string& lines) {
    std::string out = c.out;
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
      out = without(out, lines.substr(at, end + 1 - at));
    return out;
  };
  const Case cases[] = {
      {"a plain run", nothing, "", true,
       [](const RunResult& c, const std::string&) { return Expected{0, c.out, c.err}; }},
      {"read-only indexes",
       [&](const std::string& root) {
         chmod_in("SYS/NAME.FDX", 0444)(root);
         chmod_in("SYS/NAME.MDX", 0444)(root);
       },
       "", true, [](const RunResult& c, const std::string&) { return Expected{0, c.out, c.err}; }},
      {"NAME.FDX unreadable", chmod_in("SYS/NAME.FDX", 0), "", true,
       [&](const RunResult& c, const std::string& root) {
         return Expected{4, names_lost(c, kFileNames + "\tNAME\tTools\n\tNAME\tUtils\n\tNAME\tFun\n"),
                         with_after(c.err, kFileAreas, "tallow: " + root + "/SYS/NAME.FDX: Permission denied\n")};
       }},
      {"NAME.MDX held", nothing, "SYS/NAME.MDX", true,
       [&](const RunResult& c, const std::string& root) {
         return Expected{4, names_lost(c, "\tNAME\tChat\n\tNAME\tMail\n\tNAME\tSysops\n"),
                         with_after(c.err, kFileAreas,
                                    "tallow: " + root + "/SYS/NAME.MDX: in use by another program\n")};
       }},
      {"SysFile.Dat missing", [](const std::string& root) { ::unlink((root + "/SYS/SysFile.Dat").c_str()); }, "",
       true,
       [](const RunResult& c, const std::string& root) {
         return Expected{4, without_between(c.out, "%\nFILE AREAS\n%\n", "%\nEND FILE SECTION\n%\n"),
                         with_after(c.err, kFileAreas,
                                    "\nCan't open SYSFILE.DAT file!!\ntallow: " + root +
                                        "/SYS/SysFile.Dat: No such file or directory\n")};
       }},
      {"SysMsg.Dat held", nothing, "SYS/SysMsg.Dat", true,
       [](const RunResult& c, const std::string& root) {
         return Expected{4, without_between(c.out, "%\nAREA\t0001\tLocal chat", "%\nEND MESSAGE SECTION\n%\n"),
                         with_after(c.err, kMessageAreas,
                                    "\nNo SYSMSG.DAT file!!\ntallow: " + root +
                                        "/SYS/SysMsg.Dat: in use by another program\n")};
       }},
      {"a menu file held", nothing, "LANG/FRENCH.MNU", true,
       [](const RunResult& c, const std::string& root) {
         const std::string from = "%\n%\tGetting menus from: C:\\Lang\\French.MNU\n%\n";
         return Expected{4, c.out.substr(0, c.out.find(from) + from.size()) + "\n\n\n",
                         c.err + "tallow: " + root + "/LANG/FRENCH.MNU: in use by another program\n"};
       }},
      {"the parameter file held", nothing, "BBS.PRM", true,
       [](const RunResult&, const std::string&) {
         return Expected{1, "",
                         "Wrenboard. TALLOW, Version 2.37.\r\n\nCan't find BBS.PRM: in use by another program\n"
                         "tallow: BBS.PRM: in use by another program\n"};
       }},
      {"WREN_DRIVE_C unset", nothing, "", false,
       [](const RunResult& c, const std::string&) {
         const std::string session_end = "END SESSION SECTION\n", limits = "\nUser Limits Section...\n";
         const std::string c_drive = ": drive C: is not mapped (set WREN_DRIVE_C)\n";
         const std::string no_english = "tallow: ENGLISH.MNU: No such file or directory\n";
         return Expected{
             4, c.out.substr(0, c.out.find(session_end) + session_end.size()) + "%\n%\nMESSAGE AREAS\n%\n%\n\n\n\n",
             c.err.substr(0, c.err.find(limits) + limits.size()) + kFileAreas + "tallow: C:\\SYS\\NAME.FDX" + c_drive +
                 "\nCan't open SYSFILE.DAT file!!\ntallow: C:\\SYS\\SysFile.Dat" + c_drive +
                 "tallow: C:\\SYS\\NAME.MDX" + c_drive + kMessageAreas + "\nNo SYSMSG.DAT file!!\n" +
                 "tallow: C:\\SYS\\SysMsg.Dat" + c_drive + kMenus + "tallow: C:\\Lang\\English.MNU" + c_drive +
                 no_english + "tallow: C:\\Lang\\French.MNU" + c_drive + no_english};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const auto [before, r] = run_case(d.path(), lay_out, c.change, c.held, kDosLockExclusive,
                                      [&] { return run_as_owner(d.path(), PROGRAM_TALLOW, c.mapped); });
    const Expected e = c.expected(clean, d.path());
    EXPECT_EQ(r.status, e.status);
    EXPECT_EQ(r.out, e.out);
    EXPECT_EQ(r.err, e.err);
    EXPECT_TRUE(board_state(d.path()) == before) << "a file of the board changed";
  }
}

// Another program that changes NAME.FDX in place while TALLOW runs (here
// its control record: the head of the chain of released blocks, which a
// reader does not follow), at each file operation of the run in turn: the
// change stays, and the control text is the plain one.
TEST(TallowBoardFailures, AnIndexChangedWhileTallowReadsItStaysChanged) {
  TempDir clean_dir;
  lay_out(clean_dir.path());
  const RunResult clean = run_as_owner(clean_dir.path(), PROGRAM_TALLOW);
  ASSERT_EQ(clean.status, 0);
  int k = 1;
  for (;; ++k) {
    SCOPED_TRACE("changed at operation " + std::to_string(k));
    TempDir d;
    lay_out(d.path());
    std::string changed = read_file(d / "SYS/NAME.FDX");
    image_put32(&changed, 18, 0x12345);
    image_fix_parity(&changed);
    write_file(d / "changed.fdx", changed);
    const std::string other = "dd if=changed.fdx of=SYS/NAME.FDX conv=notrunc status=none";
    RunResult r = run_program(PROGRAM_TALLOW_FAULTY, {"BBS"},
                              RunOptions{d.path(),
                                         {{"WREN_DRIVE_C", d.path()},
                                          {"SOURCE_DATE_EPOCH", "1700000000"},
                                          {"TZ", "UTC"},
                                          {"WREN_FAULT_RUN_AT", std::to_string(k)},
                                          {"WREN_FAULT_RUN", other},
                                          {"WREN_FAULT_MARK", d / "fault.fired"}},
                                         {},
                                         "",
                                         false});
    if (!file_exists(d / "fault.fired")) break;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, clean.out);
    EXPECT_TRUE(read_file(d / "SYS/NAME.FDX") == changed) << "the change was undone";
  }
  EXPECT_GT(k, 20);
}

}  // namespace
