// wrencheck on the sample board once the suite has put it in order (as
// scripts/walkthrough.sh does): clean, status 0, nothing written; then one
// broken board a fault, each found with its repair; JSON Lines; a board that
// cannot be checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/le.h"
#include "formats/user_record.h"
#include "testkit/files.h"
#include "testkit/op_trace.h"
#include "testkit/run.h"
#include "testkit/user_builder.h"

namespace fs = std::filesystem;

namespace {

RunOptions board_options(const std::string& board) {
  RunOptions o;
  o.cwd = board;
  o.env = {{"WREN_DRIVE_C", board}, {"WREN", "C:\\BBS"}, {"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "UTC"}};
  o.unset = {"WREN_CONFIG", "WREN_DRIVE_D"};
  o.env["XDG_CONFIG_HOME"] = board + "/.no-config";
  return o;
}

void run_ok(const std::string& program, const std::vector<std::string>& args, const std::string& board,
            const std::string& cwd, int status) {
  RunOptions o = board_options(board);
  o.cwd = board + "/" + cwd;
  const RunResult r = run_program(program, args, o);
  ASSERT_EQ(r.status, status) << program << "\n" << r.out << r.err;
}

// The sample board after the upgrade and the night's run: USERFIX, MARKSEED,
// NAMEDEX and DELVE, once for the whole binary.
class WrencheckBoard : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ready_ = new TempDir;
    const std::string board = ready_->path() + "/board";
    fs::copy(std::string(SOURCE_DIR) + "/examples/board", board, fs::copy_options::recursive);
    for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(board + "/" + dir);
    run_ok(PROGRAM_USERFIX, {}, board, "SYS", 0);
    run_ok(PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SysMsg.Dat"}, board, ".", 0);
    run_ok(PROGRAM_NAMEDEX, {"USER.DAT"}, board, "SYS", 1);
    run_ok(PROGRAM_DELVE, {}, board, ".", 0);
  }
  static void TearDownTestSuite() {
    delete ready_;
    ready_ = nullptr;
  }
  // A copy of the ready board, in a directory of its own.
  void SetUp() override {
    board_ = dir_.path() + "/board";
    fs::copy(ready_->path() + "/board", board_, fs::copy_options::recursive);
  }
  RunResult check(const std::vector<std::string>& args) {
    return run_program(PROGRAM_WRENCHECK, args, board_options(board_));
  }
  std::string at(const std::string& name) const { return board_ + "/" + name; }
  // A user of the current form, caller_id 77, after the others.
  void append_user(const std::string& name) {
    UserBuilder u(name);
    u.wren_marker().set32(kUsrCallerId, 77);
    write_file(at("SYS/USER.DAT"), read_file(at("SYS/USER.DAT")) + u.bytes());
  }

  static TempDir* ready_;
  TempDir dir_;
  std::string board_;
};
TempDir* WrencheckBoard::ready_ = nullptr;

// Every file and directory below root: bytes, size and modification time.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
    std::string& s = state[fs::relative(e.path(), root).string()];
    s = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
        std::to_string(st.st_size) + " " + std::to_string(st.st_mode);
    if (e.is_regular_file()) s += " " + read_file(e.path().string());
  }
  return state;
}

// The one line of the check named `name`, or "".
std::string line_of(const std::string& out, const std::string& name) {
  for (size_t from = 0; from < out.size();) {
    const size_t nl = out.find('\n', from);
    const std::string line = out.substr(from, nl - from);
    if (line.compare(0, name.size(), name) == 0) return line;
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return "";
}

// Replaces the first `from` in a file with `to`, of the same length.
void patch(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = read_file(path);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  write_file(path, bytes);
}

TEST_F(WrencheckBoard, TheSampleBoardInOrderIsCleanAndNothingIsWritten) {
  const auto before = snapshot(dir_.path());
  const RunResult r = check({"BBS"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "parameter file BBS.PRM: ok (version 18)\n"
            "SysFile.Dat C:\\SYS\\SysFile.Dat: ok (3 areas)\n"
            "SysMsg.Dat C:\\SYS\\SysMsg.Dat: ok (3 areas)\n"
            "filesbbs.adx C:\\SYS\\filesbbs.adx: ok (3 areas)\n"
            "menus: ok (2 files)\n"
            "NAME.FDX C:\\SYS\\NAME.FDX: ok (in step with SysFile.Dat: 8 entries, 3 areas)\n"
            "NUMBER.FDX C:\\SYS\\NUMBER.FDX: ok (in step with SysFile.Dat: 3 entries, 3 areas)\n"
            "NAME.MDX C:\\SYS\\NAME.MDX: ok (in step with SysMsg.Dat: 7 entries, 3 areas)\n"
            "user.ndx C:\\SYS\\user.ndx: ok (in step with USER.DAT: 5 entries, 5 records)\n"
            "USER.DAT C:\\SYS\\USER.DAT: ok (5 records, current form)\n"
            "LREAD.DAT: ok (3 files, 9 entries)\n"
            "file area directories: ok (3 directories)\n"
            "filesbbs.dat C:\\SYS\\filesbbs.dat: ok (3 areas walked)\n"
            "FILES.BBS: ok (3 lists in step)\n"
            "paths: ok (27 paths)\n"
            "wrencheck: 15 checks: 15 ok, 0 with faults (0 faults), 0 not checked\n");
  EXPECT_EQ(snapshot(dir_.path()), before);
}

// Every board file the check reads, USER.DAT among them, is read once: the
// bytes its reads return add up to the file's size. The board has a user
// the index lacks and one it refuses, so that every check of the user
// file has work to do.
TEST_F(WrencheckBoard, EveryFileIsReadOnce) {
  if (!op_trace_available()) GTEST_SKIP() << "strace is not installed";
  append_user("Zed Quill");
  append_user("Alice THORN");
  std::map<std::string, uint64_t> bytes_read;
  const RunResult r = run_read_traced(PROGRAM_WRENCHECK, {"BBS"}, board_options(board_), &bytes_read);
  ASSERT_EQ(r.status, 1) << r.out << r.err;
  const std::string root = fs::canonical(board_).string() + "/";
  size_t files = 0;
  for (const auto& [path, bytes] : bytes_read) {
    if (path.compare(0, root.size(), root) != 0) continue;
    ++files;
    EXPECT_EQ(bytes, fs::file_size(path)) << path;
  }
  EXPECT_EQ(bytes_read[root + "SYS/USER.DAT"], 7 * kUsrSize);
  EXPECT_GT(files, 10u);
}

TEST_F(WrencheckBoard, EachBrokenBoardHasItsFaultFoundWithItsRepair) {
  struct Case {
    const char* what;
    std::function<void(WrencheckBoard*)> break_it;
    int status;
    const char* check;
    std::string line;
  } cases[] = {
      {"an index out of step",
       [](WrencheckBoard* t) { t->append_user("Zed Quill"); },
       1, "user.ndx",
       "user.ndx C:\\SYS\\user.ndx: 1 fault: record 5 \"Quill, Zed\" at 5120 is missing from the index; "
       "repair: (cd '$BOARD/SYS/' && namedex USER.DAT)"},
      {"a user whose name repeats another's index key",
       [](WrencheckBoard* t) { t->append_user("ALICE THORN"); },
       1, "USER.DAT",
       "USER.DAT C:\\SYS\\USER.DAT: 1 fault: record 5 \"THORN, ALICE\" has the index key of record 1: "
       "user.ndx leaves it out; repair: give each of these users a name of their own"},
      {"a user file of both forms",
       [](WrencheckBoard* t) {
         std::string users = read_file(t->at("SYS/USER.DAT"));
         users.replace(kUsrSize + kUsrWrenId, 4, 4, '\0');
         write_file(t->at("SYS/USER.DAT"), users);
       },
       1, "USER.DAT",
       "USER.DAT C:\\SYS\\USER.DAT: 1 fault: 1 of 5 records still in the previous form; repair: "
       "(cd '$BOARD/SYS/' && userfix)"},
      {"a cut area file",
       [](WrencheckBoard* t) {
         const std::string bytes = read_file(t->at("SYS/SysMsg.Dat"));
         write_file(t->at("SYS/SysMsg.Dat"), bytes.substr(0, bytes.size() - 3));
       },
       1, "SysMsg.Dat",
       "SysMsg.Dat C:\\SYS\\SysMsg.Dat: 1 fault: area 3 at 345 is cut short by the end of the file; "
       "repair: tallow 'BBS' > 'BBS.CTL', then compile it with the board's configuration compiler"},
      {"an LREAD.DAT naming an id no user holds",
       [](WrencheckBoard* t) {
         write_file(t->at("MSGS/CHAT/LREAD.DAT"),
                    read_file(t->at("MSGS/CHAT/LREAD.DAT")) + std::string("\x39\x30\0\0\x05\0\x05\0", 8));
       },
       1, "LREAD.DAT",
       "LREAD.DAT: 1 fault: area 1 C:\\MSGS\\CHAT\\LREAD.DAT: entry 3 (caller_id 12345) names no user; "
       "repair: markseed 'C:\\SYS\\USER.DAT' 'C:\\SYS\\SysMsg.Dat'"},
      {"an LREAD.DAT value that is not the user's own (previous form)",
       [](WrencheckBoard* t) {
         std::string users = read_file(t->at("SYS/USER.DAT"));
         for (size_t r = 0; r < users.size(); r += kUsrSize) users.replace(r + kUsrWrenId, 4, 4, '\0');
         write_file(t->at("SYS/USER.DAT"), users);
         std::string lread = read_file(t->at("MSGS/CHAT/LREAD.DAT"));
         lread[4] = lread[6] = char(lread[4] + 1);
         write_file(t->at("MSGS/CHAT/LREAD.DAT"), lread);
       },
       1, "LREAD.DAT",
       "LREAD.DAT: 1 fault: area 1 C:\\MSGS\\CHAT\\LREAD.DAT: entry 0 (caller_id 1700000002) holds 121 "
       "where the user's record holds 120; repair: markseed 'C:\\SYS\\USER.DAT' 'C:\\SYS\\SysMsg.Dat'"},
      {"a FILES.BBS behind the database",
       [](WrencheckBoard* t) {
         write_file(t->at("FILES/UPLOADS/FILES.BBS"), read_file(t->at("FILES/UPLOADS/FILES.BAK")));
       },
       1, "FILES.BBS",
       "FILES.BBS: 1 fault: area 1: C:\\FILES\\UPLOADS\\FILES.BBS: DELVE would change 3 of its lines; "
       "repair: WREN='BBS' delve"},
      {"a path out of its drive",
       [](WrencheckBoard* t) {
         const std::string outside = t->dir_.path() + "/outside";
         fs::rename(t->at("FILES/GAMES"), outside);
         fs::create_directory_symlink(outside, t->at("FILES/GAMES"));
       },
       1, "paths",
       "paths: 1 fault: file area 3 download_path C:\\FILES\\GAMES\\: leads out of drive C: ($BOARD); "
       "repair: keep it inside $BOARD (a link out of it is refused), or map a drive where it lies"},
      {"a path on an unmapped drive",
       [](WrencheckBoard* t) {
         patch(t->at("BBS.PRM"), std::string("C:\\MISC\\\0", 9), std::string("D:\\MISC\\\0", 9));
       },
       1, "paths",
       "paths: 1 fault: parameter file misc_path D:\\MISC\\: drive D: is not mapped (set WREN_DRIVE_D); "
       "repair: set WREN_DRIVE_D, or D = DIR under [drives] in wrenutil.conf"},
      {"the system directory on an unmapped drive",
       [](WrencheckBoard* t) {
         patch(t->at("BBS.PRM"), std::string("C:\\SYS\\\0", 8), std::string("D:\\SYS\\\0", 8));
       },
       2, "SysFile.Dat", "SysFile.Dat: not checked: drive D: is not mapped (set WREN_DRIVE_D)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(board_);
    SetUp();
    c.break_it(this);
    const RunResult r = check({"BBS"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    std::string line = c.line;
    for (size_t at; (at = line.find("$BOARD")) != std::string::npos;)
      line.replace(at, 6, fs::canonical(board_).string());
    EXPECT_EQ(line_of(r.out, c.check), line) << r.out;
  }
}

TEST_F(WrencheckBoard, JsonLinesGiveEveryCheckAndTheSummary) {
  patch(at("BBS.PRM"), std::string("C:\\SYS\\\0", 8), std::string("D:\\SYS\\\0", 8));
  const RunResult r = check({"--json", "BBS"});
  EXPECT_EQ(r.status, 2);
  const std::string unmapped =
      R"j("file":"","status":"not checked","why":"drive D: is not mapped (set WREN_DRIVE_D)","detail":"",)j"
      R"j("faults":0,"shown":[],"repair":[]})j";
  std::string want =
      R"j({"check":"parameter file","file":"BBS.PRM","status":"ok","detail":"version 18","faults":0,)j"
      R"j("shown":[],"repair":[]})j" "\n";
  for (const char* name : {"SysFile.Dat", "SysMsg.Dat", "filesbbs.adx"})
    want += std::string(R"j({"check":")j") + name + R"j(",)j" + unmapped + "\n";
  want += R"j({"check":"menus","file":"","status":"ok","detail":"2 files","faults":0,"shown":[],)j"
          R"j("repair":[]})j" "\n";
  for (const char* name : {"NAME.FDX", "NUMBER.FDX", "NAME.MDX", "user.ndx", "USER.DAT"})
    want += std::string(R"j({"check":")j") + name + R"j(",)j" + unmapped + "\n";
  want += R"j({"check":"file area directories","file":"","status":"ok","detail":"0 directories","faults":0,)j"
          R"j("shown":[],"repair":[]})j" "\n"
          R"j({"check":"paths","file":"","status":"faults","detail":"18 paths","faults":1,)j"
          R"j("shown":["parameter file system_path D:\\SYS\\: drive D: is not mapped (set WREN_DRIVE_D)"],)j"
          R"j("repair":["set )j"
          R"j(WREN_DRIVE_D, or D = DIR under [drives] in wrenutil.conf"]})j" "\n"
          R"j({"summary":{"checks":12,"ok":3,"faulty":1,"not_checked":8,"faults":1,"status":2}})j" "\n";
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("wrencheck: USER.DAT: drive D: is not mapped (set WREN_DRIVE_D)\n"),
            std::string::npos);
}

TEST_F(WrencheckBoard, AMissingParameterFileCannotBeChecked) {
  const RunResult r = check({"NOPE"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "parameter file NOPE.PRM: not checked: no such file\n"
            "wrencheck: 1 check: 0 ok, 0 with faults (0 faults), 1 not checked\n");
  EXPECT_EQ(r.err, "wrencheck: NOPE.PRM: no such file\n");
}

}  // namespace
