// Every name a writing program reads, writes, or uses as a temporary file
// or a backup may have been planted by someone else. Whatever is planted,
// the run ends (no hang), nothing outside the board changes, no byte of an
// outside file is copied into the board, a file someone holds open under a
// temporary name never receives the new bytes, and a run that reports
// success leaves a regular file under its final name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/faults/board_copy.h"

namespace {

const std::string kSecret = "SECRET-OUTSIDE-THE-BOARD:";

enum Plant { kLinkOut, kLinkIn, kHardLink, kForeign, kFifo, kDir };
const char* const kPlantNames[] = {"symlink out of the drive", "symlink inside the drive", "hard link",
                                   "another owner's file held open", "FIFO", "directory"};

struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  const char* cwd;  // below the board's root
  int ok;           // the status of a complete run
  std::vector<const char*> finals;  // names it replaces, below the root
  std::vector<const char*> temps;   // its temporary and backup names
  std::vector<const char*> reads;   // names it only reads
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {"userfix", PROGRAM_USERFIX, {}, "SYS", 0, {"SYS/USER.DAT"}, {"SYS/USER.DAT.tmp"}, {}},
      {"namedex", PROGRAM_NAMEDEX, {}, "SYS", 1, {"SYS/user.ndx"}, {"SYS/user.ndx.tmp"}, {"SYS/USER.DAT"}},
      {"delve",
       PROGRAM_DELVE,
       {},
       "",
       0,
       {"FILES/UPLOADS/FILES.BBS"},
       {"FILES/UPLOADS/FILES.BBS.tmp", "FILES/UPLOADS/FILES.BAK", "FILES/UPLOADS/FILES.BAK.tmp"},
       {"SYS/SysFile.Dat", "SYS/filesbbs.dat"}},
      {"markseed",
       PROGRAM_MARKSEED,
       {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"},
       "",
       0,
       {"MSGS/NETMAIL/LREAD.DAT"},
       {"MSGS/NETMAIL/LREAD.DAT.tmp"},
       {"SYS/SysMsg.Dat"}},
  };
  return all;
}

void lay_out(const std::string& root) {
  copy_sample_board(root);
  for (const char* dir : {"MSGS/CHAT", "MSGS/NETMAIL", "MSGS/SYSOPS"}) make_dirs(root + "/" + dir);
  write_file(root + "/MSGS/NETMAIL/LREAD.DAT", "an earlier run's entries");
  write_file(root + "/SYS/user.ndx", "an earlier index");
  write_file(root + "/SYS/INSIDE", "a file of the board");
}

// What an outside file is: its bytes and the metadata a run could change.
struct Snapshot {
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> meta;
  bool operator==(const Snapshot& o) const { return files == o.files && meta == o.meta; }
};

// Every entry below `dir` by its path relative to it, never followed: a
// regular file's bytes, a symlink's target, the kind of anything else.
std::map<std::string, std::string> entries(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string rel = e.path().string().substr(dir.size() + 1);
    if (e.is_symlink())
      all[rel] = "-> " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      all[rel] = read_file(e.path().string());
    else
      all[rel] = e.is_directory() ? "(directory)" : "(special)";
  }
  return all;
}

Snapshot snapshot(const std::string& dir) {
  Snapshot s;
  s.files = entries(dir);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    s.meta[e.path().string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                                std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                std::to_string(st.st_mtim.tv_nsec);
  }
  return s;
}

// Plants `plant` under `name`; returns a descriptor the planter holds open
// (kForeign), else -1.
int plant_at(Plant plant, const std::string& root, const std::string& name, const std::string& outside) {
  const std::string at = root + "/" + name;
  std::filesystem::remove_all(at);
  switch (plant) {
    case kLinkOut:
      EXPECT_EQ(::symlink((outside + "/secret").c_str(), at.c_str()), 0);
      break;
    case kLinkIn:
      EXPECT_EQ(::symlink((root + "/SYS/INSIDE").c_str(), at.c_str()), 0);
      break;
    case kHardLink:
      EXPECT_EQ(::link((outside + "/secret").c_str(), at.c_str()), 0);
      break;
    case kForeign: {
      write_file(at, "planted");
      ::chmod(at.c_str(), 0666);
      if (::geteuid() == 0) {
        EXPECT_EQ(::chown(at.c_str(), 1000, 1000), 0);
      }
      return ::open(at.c_str(), O_RDWR);
    }
    case kFifo:
      EXPECT_EQ(::mkfifo(at.c_str(), 0644), 0);
      break;
    case kDir:
      make_dirs(at);
      break;
  }
  return -1;
}

void expect_safe_run(const Program& p, const std::string& name, Plant plant) {
  SCOPED_TRACE(std::string(p.name) + ": " + name + " is a " + kPlantNames[plant]);
  TempDir d;
  const std::string root = d / "board", outside = d / "outside";
  lay_out(root);
  write_file(outside + "/secret", kSecret + " keep out");
  ::chmod((outside + "/secret").c_str(), 0600);
  const int held = plant_at(plant, root, name, outside);
  const Snapshot before = snapshot(outside);

  std::vector<std::string> args = {"20", p.path};
  args.insert(args.end(), p.args.begin(), p.args.end());
  RunOptions options{root + "/" + p.cwd, {{"WREN_DRIVE_C", root}, {"WREN", "C:\\BBS"}, {"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false};
  RunResult r = run_program("/usr/bin/timeout", args, options);
  EXPECT_NE(r.status, 124) << "the run hung";
  EXPECT_TRUE(r.status < 128 || r.status == 255) << r.out << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

  EXPECT_TRUE(snapshot(outside) == before) << "outside the board changed";
  for (const auto& [path, bytes] : entries(root)) {
    if (path != name) {
      EXPECT_EQ(bytes.find(kSecret), std::string::npos) << path << " holds outside bytes";
    }
  }
  if (held >= 0) {
    char buf[16] = {};
    EXPECT_EQ(::pread(held, buf, sizeof buf - 1, 0), 7) << "written through a held descriptor";
    ::close(held);
  }
  if (r.status == p.ok)
    for (const char* final_name : p.finals) {
      struct stat st {};
      EXPECT_EQ(::stat((root + "/" + final_name).c_str(), &st), 0) << final_name;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << final_name << " after a run that says it is complete";
    }
}

// A run on the board at `root`, from `cwd`, whose fault hook runs the shell
// command `swap` just before its k-th file operation and notes in `mark`
// that it did.
RunOptions swapping_run(const std::string& cwd, const std::string& root, int k, const std::string& swap,
                        const std::string& mark) {
  return RunOptions{cwd,
                    {{"WREN_DRIVE_C", root},
                     {"WREN", "C:\\BBS"},
                     {"WREN_FAULT_RUN_AT", std::to_string(k)},
                     {"WREN_FAULT_RUN", swap},
                     {"WREN_FAULT_MARK", mark}},
                    {},
                    "",
                    false};
}

TEST(Planted, NoPlantedNameReachesOutsideOrHangsARun) {
  for (const Program& p : programs()) {
    for (const char* name : p.finals)
      for (Plant plant : {kLinkOut, kLinkIn, kHardLink, kFifo, kDir}) expect_safe_run(p, name, plant);
    for (const char* name : p.temps)
      for (Plant plant : {kLinkOut, kLinkIn, kHardLink, kForeign, kFifo, kDir}) expect_safe_run(p, name, plant);
    for (const char* name : p.reads)
      for (Plant plant : {kLinkOut, kFifo, kDir}) expect_safe_run(p, name, plant);
  }
}

// The same names swapped for a symlink out of the drive while the program
// runs, at each of its file operations in turn (the fault hook runs the
// swap just before the k-th one): nothing outside changes, and no outside
// byte reaches the board.
TEST(Planted, ANameSwappedForASymlinkMidRunReachesNothingOutside) {
  const std::map<std::string, std::string> faulty = {{"userfix", PROGRAM_USERFIX_FAULTY},
                                                     {"namedex", PROGRAM_NAMEDEX_FAULTY},
                                                     {"delve", PROGRAM_DELVE_FAULTY},
                                                     {"markseed", PROGRAM_MARKSEED_FAULTY}};
  for (const Program& p : programs()) {
    std::vector<const char*> names = p.finals;
    names.insert(names.end(), p.temps.begin(), p.temps.end());
    for (const char* name : names) {
      for (int k = 1;; ++k) {
        SCOPED_TRACE(std::string(p.name) + ": " + name + " swapped before operation " + std::to_string(k));
        TempDir d;
        const std::string root = d / "board", outside = d / "outside";
        lay_out(root);
        write_file(outside + "/secret", kSecret + " keep out");
        const Snapshot before = snapshot(outside);
        const std::string at = root + "/" + name;
        const std::string swap = "ln -sfn '" + outside + "/secret' '" + at + ".swap' && mv -fT '" + at + ".swap' '" + at + "'";
        RunOptions options = swapping_run(root + "/" + p.cwd, root, k, swap, d / "fired");
        options.env["SOURCE_DATE_EPOCH"] = "1700000000";
        RunResult r = run_program(faulty.at(p.name), p.args, options);
        EXPECT_TRUE(r.status < 128 || r.status == 255) << r.out << r.err;
        EXPECT_TRUE(snapshot(outside) == before) << "outside the board changed";
        for (const auto& [path, bytes] : entries(root)) {
          if (path != name) {
            EXPECT_EQ(bytes.find(kSecret), std::string::npos) << path << " holds outside bytes";
          }
        }
        if (!file_exists(d / "fired") || ::testing::Test::HasFailure()) break;
      }
    }
  }
}

// An area's directory swapped for a symlink out of the drive while DELVE
// runs, at each of its file operations in turn: the names in the area are
// reached from the directory as it was opened, or looked up anew and
// refused, never through the swapped one. Not even for an instant: the
// outside directory never gains or loses a name. The area has a list to
// back up; or none, only an older backup that goes once the list is in
// place; or a list with a second name outside, where a stopped run leaves
// the backup's temporary link.
TEST(Planted, AnAreaDirectorySwappedMidRunReachesNothingOutside) {
  enum Area { kList, kOlderBackupOnly, kListLinkedOutside };
  const char* const kAreaNames[] = {"a list", "an older backup alone", "a list with a second name outside"};
  for (Area layout : {kList, kOlderBackupOnly, kListLinkedOutside}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(kAreaNames[layout]) + ": FILES/UPLOADS swapped before operation " + std::to_string(k));
      TempDir d;
      const std::string root = d / "board", outside = d / "outside";
      lay_out(root);
      for (const char* name : {"FILES.BBS", "FILES.BAK"}) write_file(outside + "/" + name, kSecret + " keep out\r\n");
      const std::string list = root + "/FILES/UPLOADS/FILES.BBS";
      if (layout == kOlderBackupOnly) {
        ::unlink(list.c_str());
        write_file(root + "/FILES/UPLOADS/FILES.BAK", "an older list\r\n");
      } else if (layout == kListLinkedOutside) {
        write_file(list, "an older list\r\n");
        EXPECT_EQ(::link(list.c_str(), (outside + "/FILES.BAK.tmp").c_str()), 0);
      }
      const Snapshot before = snapshot(outside);
      const auto changed = [&outside] {
        struct stat st {};
        ::lstat(outside.c_str(), &st);
        return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
      };
      const std::string listed = changed();
      const std::string area = root + "/FILES/UPLOADS";
      const std::string swap = "mv -T '" + area + "' '" + area + ".moved' && ln -s '" + outside + "' '" + area + "'";
      RunResult r = run_program(PROGRAM_DELVE_FAULTY, {}, swapping_run(root, root, k, swap, d / "fired"));
      EXPECT_TRUE(r.status < 128) << r.out << r.err;
      EXPECT_TRUE(snapshot(outside) == before) << "outside the board changed";
      EXPECT_EQ(changed(), listed) << "a name came and went outside the board";
      for (const auto& [path, bytes] : entries(root)) {
        EXPECT_EQ(bytes.find(kSecret), std::string::npos) << path << " holds outside bytes";
      }
      if (!file_exists(d / "fired") || ::testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace

namespace {

// A list linked to the board's user file: the user file is neither written
// over with the list nor kept as the area's backup.
TEST(Planted, AListLinkedToTheUserFileLeavesItAlone) {
  TempDir d;
  lay_out(d.path());
  const std::string users = read_file(d / "SYS/USER.DAT");
  ::unlink((d / "FILES/UPLOADS/FILES.BBS").c_str());
  ASSERT_EQ(::symlink("../../SYS/USER.DAT", (d / "FILES/UPLOADS/FILES.BBS").c_str()), 0);
  RunResult r = run_program(PROGRAM_DELVE, {}, RunOptions{d.path(), {{"WREN_DRIVE_C", d.path()}, {"WREN", "C:\\BBS"}}, {}, "", false});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(read_file(d / "SYS/USER.DAT"), users);
  EXPECT_FALSE(file_exists(d / "FILES/UPLOADS/FILES.BAK"));
  EXPECT_NE(read_file(d / "FILES/GAMES/FILES.BBS"), "");  // the other areas go on
}

}  // namespace

namespace {

// The user file MARKSEED renews in place, planted as a symlink to a user
// file outside the board: refused, the outside file unchanged. Inside the
// drive, to a file of its name, it is followed.
TEST(Planted, AUserFileRenewedInPlaceStaysOnItsDrive) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside the drive" : "outside the drive");
    TempDir d;
    const std::string root = d / "board";
    lay_out(root);
    const std::string users = read_file(root + "/SYS/USER.DAT");
    const std::string target = inside ? root + "/USERS/USER.DAT" : d / "outside/USER.DAT";
    write_file(target, users);
    ::unlink((root + "/SYS/USER.DAT").c_str());
    ASSERT_EQ(::symlink(target.c_str(), (root + "/SYS/USER.DAT").c_str()), 0);
    RunResult r = run_program(PROGRAM_MARKSEED, {"C:\\SYS\\USER.DAT", "C:\\SYS\\SYSMSG.DAT"},
                              RunOptions{root, {{"WREN_DRIVE_C", root}, {"SOURCE_DATE_EPOCH", "1700000000"}}, {}, "", false});
    if (inside) {
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(read_file(target), users);  // caller_ids renewed
    } else {
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_EQ(read_file(target), users);
      EXPECT_NE(r.err.find("outside its drive"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
