// The settings file: drive letters, WREN and the night's run's settings,
// the environment winning, and a bad line named by its file and number.
#include "platform/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testkit/files.h"

namespace {

// Unsets the named variables before a test and again after it, since config_load puts settings in
// the process's environment, where they would win over the file in the next test. A test must name
// each variable that it or the load sets. Only the pointers are kept, so the names must outlive
// the object, as string literals do.
struct Env {
  explicit Env(std::initializer_list<const char*> names) : names_(names) {
    for (const char* n : names_) ::unsetenv(n);
  }
  ~Env() {
    for (const char* n : names_) ::unsetenv(n);
  }
  std::vector<const char*> names_;
};

// An unset variable reads as "(unset)", so it can't be mistaken for one set to an empty value.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

TEST(Config, DrivesAndTheBoardComeFromTheFileTheEnvironmentWins) {
  Env e{"WREN_CONFIG", "WREN_DRIVE_C", "WREN_DRIVE_D", "WREN", "XDG_CONFIG_HOME", "WREN_NIGHTLY_SYSTEM",
        "WREN_NIGHTLY_LOG"};
  TempDir t;
  // Sections and keys come in mixed case, with and without spaces: c sets WREN_DRIVE_C, and the
  // LOG value ends before its "; the default".
  write_file(t / "wrenutil.conf",
             "; the board\n[drives]\nc = /srv/board\nD=/srv/cd\n[Board]\nWREN = C:\\BBS\n"
             "[nightly]\nSystem = /srv/board/SYS\nLOG = /var/log/wrenutil ; the default\n");
  ::chmod((t / "wrenutil.conf").c_str(), 0644);
  ::setenv("WREN_CONFIG", (t / "wrenutil.conf").c_str(), 1);
  ::setenv("WREN_DRIVE_D", "/mine", 1);
  std::string error;
  ASSERT_EQ(config_load(&error), 1) << error;
  EXPECT_EQ(env("WREN_DRIVE_C"), "/srv/board");
  EXPECT_EQ(env("WREN_DRIVE_D"), "/mine");
  EXPECT_EQ(env("WREN"), "C:\\BBS");
  EXPECT_EQ(env("WREN_NIGHTLY_SYSTEM"), "/srv/board/SYS");
  EXPECT_EQ(env("WREN_NIGHTLY_LOG"), "/var/log/wrenutil");
}

TEST(Config, TheUsersFileWinsOverTheSystemsAndAMissingOneIsNoFault) {
  Env e{"WREN_CONFIG", "WREN_DRIVE_C", "XDG_CONFIG_HOME"};
  TempDir t;
  ::setenv("XDG_CONFIG_HOME", t.path().c_str(), 1);
  std::string error;
  EXPECT_EQ(config_load(&error), 1) << error;  // no file of the user's
  write_file(t / "wrenutil/wrenutil.conf", "[drives]\nC = /home/sysop/board\n");
  ::chmod((t / "wrenutil/wrenutil.conf").c_str(), 0600);
  ASSERT_EQ(config_load(&error), 1) << error;
  EXPECT_EQ(env("WREN_DRIVE_C"), "/home/sysop/board");
}

TEST(Config, ABadLineOrAFileOthersMayWriteIsRefusedAndSetsNothing) {
  Env e{"WREN_CONFIG", "WREN_DRIVE_C", "WREN_DRIVE_D"};
  TempDir t;
  const struct {
    const char* text;
    unsigned mode;
    std::string error;
  } cases[] = {
      {"[drives]\nC = /srv/board\nCD = /srv/cd\n", 0644, ":3: 'CD' is no setting of [drives]"},
      {"[drives]\nC = /srv/board\n[net]\nD = /x\n", 0644, ":4: [net] is no section of the file"},
      {"[drives]\nC = /srv/board\n[nightly]\nLOGS = /x\n", 0644, ":4: 'LOGS' is no setting of [nightly]"},
      {"[drives]\nC = /srv/board\nthis is no line\n", 0644, ":3: not a setting line"},
      {"[drives]\nC = /srv/board\n", 0666, ": others may write it, so it is not read"},
  };
  for (const auto& c : cases) {
    const std::string file = t / "wrenutil.conf";
    write_file(file, c.text);
    ::chmod(file.c_str(), c.mode);
    ::setenv("WREN_CONFIG", file.c_str(), 1);
    std::string error;
    EXPECT_EQ(config_load(&error), -1) << c.text;
    EXPECT_EQ(error, file + c.error);
    // In the cases with a bad line, the good C line comes first, so setting values while still
    // reading would leave /srv/board here.
    EXPECT_EQ(env("WREN_DRIVE_C"), "(unset)");
  }
  ::setenv("WREN_CONFIG", (t / "none.conf").c_str(), 1);
  // A file named by WREN_CONFIG has to exist, unlike the user's own under XDG_CONFIG_HOME.
  std::string error;
  EXPECT_EQ(config_load(&error), -1);
  EXPECT_EQ(error, t / "none.conf" + ": No such file or directory");
}

}  // namespace
