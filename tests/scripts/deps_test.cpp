// The scripts' dependency step on a machine that lacks the tools: with a
// PATH holding only stand-ins, scripts/deps.sh asks a stand-in apt-get for
// exactly what is missing (updating once), and says clearly what is missing
// when it cannot be installed. The scripts stop there, before any build.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.h"
#include "testkit/run.h"
#include "testkit/tools.h"

namespace {

const std::string kBuildTools = "cmake gcc g++ make gzip nlohmann-json3-dev pkg-config libinih-dev";
const std::string kTestTools =
    kBuildTools + " clang libclang-rt-dev libgtest-dev libgmock-dev lintian groff-base dpkg dpkg-dev file strace jq";
const std::string kInstall = "install -y -qq --no-install-recommends ";

// A directory whose bin/ is the whole PATH.
class Sandbox {
 public:
  Sandbox() {
    make_dirs(bin());
    chmod(dir_.path().c_str(), 0755);
  }
  std::string bin() const { return dir_ / "bin"; }
  std::string apt_log() const { return dir_ / "apt.log"; }
  const std::string& path() const { return dir_.path(); }

  // A command that does nothing.
  void tool(const std::string& name) const { script(name, "exit 0\n"); }
  // dpkg-query that reports `package` installed, with those named before
  // (and nothing else).
  void package(const std::string& package) {
    packages_ += " '" + package + "'";
    script("dpkg-query",
           "for p in" + packages_ + "; do [ \"$3\" = \"$p\" ] && printf 'install ok installed'; done\nexit 0\n");
  }
  // apt-get that notes each call's arguments on a line and exits with `status`.
  void apt_get(int status) const {
    script("apt-get", "echo \"$*\" >> '" + apt_log() + "'\nexit " + std::to_string(status) + "\n");
  }
  // apt-get that installs and says so on its standard output, as it does.
  void talkative_apt_get() const { script("apt-get", "echo \"$*\" >> '" + apt_log() + "'\necho Setting up\n"); }
  // A copy of deps.sh in the sandbox, which any user may read: the checkout
  // may lie in a directory that only its owner can enter.
  std::string deps_copy() const {
    const std::string copy = dir_ / "deps.sh";
    write_file(copy, read_file(SOURCE_DIR "/scripts/deps.sh"));
    chmod(copy.c_str(), 0644);
    return copy;
  }
  // A real system command, for the scripts' own start-up (dirname).
  void system_command(const std::string& name, const std::string& target) const {
    ASSERT_EQ(symlink(target.c_str(), (bin() + "/" + name).c_str()), 0);
  }

 private:
  void script(const std::string& name, const std::string& body) const {
    std::string p = bin() + "/" + name;
    write_file(p, "#!/bin/sh\n" + body);
    chmod(p.c_str(), 0755);
  }
  TempDir dir_;
  std::string packages_;
};

// A program run in the sandbox, with its bin/ as the whole PATH.
RunResult run_in(const Sandbox& box, const std::string& program, const std::vector<std::string>& args) {
  return run_program(program, args, RunOptions{box.path(), {{"PATH", box.bin()}}, {}, "", false});
}

// bash's arguments for calling functions of scripts/deps.sh.
std::vector<std::string> deps_call(const std::string& functions,
                                   const std::string& deps = SOURCE_DIR "/scripts/deps.sh") {
  return {"-c", "source \"$1\" && " + functions, "bash", deps};
}

struct DepsCase {
  const char* what;
  const char* function;
  std::vector<std::string> present;  // stand-in commands on PATH; a "-dev" name is an installed package
  int apt_status;                    // -1: no apt-get at all
  int status;
  std::string apt_calls;
  std::string err;
};

// Every build tool but cmake and g++.
const std::vector<std::string> kAllButCmakeAndGxx = {"gcc", "make", "gzip", "nlohmann-json3-dev", "pkg-config",
                                                     "libinih-dev"};

TEST(Deps, InstallsExactlyWhatIsMissingOrSaysWhatIs) {
  if (geteuid() != 0) GTEST_SKIP() << "installing needs root; the not-root case is tested apart";
  const DepsCase cases[] = {
      {"nothing there: one update, one install", "need_build_tools", {}, 0, 0,
       "update -qq\n" + kInstall + kBuildTools + "\n", "installing: " + kBuildTools + "\n"},
      {"cmake and g++ missing", "need_build_tools", kAllButCmakeAndGxx, 0, 0,
       "update -qq\n" + kInstall + "cmake g++\n", "installing: cmake g++\n"},
      {"everything there: apt-get untouched", "need_build_tools",
       {"cmake", "gcc", "g++", "make", "gzip", "nlohmann-json3-dev", "pkg-config", "libinih-dev"}, 0, 0, "",
       ""},
      {"no network: apt-get fails", "need_build_tools", kAllButCmakeAndGxx, 100, 1, "update -qq\n",
       "installing: cmake g++\n"
       "missing: cmake g++; apt-get could not install them (no network or no such package?)\n"},
      {"no apt-get", "need_build_tools", kAllButCmakeAndGxx, -1, 1, "",
       "missing: cmake g++; no apt-get here to install them with\n"},
      {"the tests' tools: one install for all", "need_test_tools", {}, 0, 0,
       "update -qq\n" + kInstall + kTestTools + "\n", "installing: " + kTestTools + "\n"},
      {"two steps, one update", "need_build_tools && need_fuzz_tools", {}, 0, 0,
       "update -qq\n" + kInstall + kBuildTools + "\n" + kInstall + "clang libclang-rt-dev\n",
       "installing: " + kBuildTools + "\ninstalling: clang libclang-rt-dev\n"},
  };
  for (const DepsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    for (const std::string& t : c.present) {
      if (t.size() > 4 && t.compare(t.size() - 4, 4, "-dev") == 0)
        box.package(t);
      else
        box.tool(t);
    }
    if (c.apt_status >= 0) box.apt_get(c.apt_status);
    RunResult r = run_in(box, BASH_COMMAND, deps_call(c.function));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(box.apt_log()), c.apt_calls);
  }
}

TEST(Deps, NotRootSaysWhatToInstallAndInstallsNothing) {
  ASSERT_EQ(missing_tool(SETPRIV_COMMAND, "setpriv"), "");
  Sandbox box;
  box.apt_get(0);
  std::vector<std::string> args = deps_call("need_build_tools", box.deps_copy());
  RunResult r;
  if (geteuid() == 0) {
    // As the user nobody.
    std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", BASH_COMMAND};
    as_nobody.insert(as_nobody.end(), args.begin(), args.end());
    r = run_in(box, SETPRIV_COMMAND, as_nobody);
  } else {
    r = run_in(box, BASH_COMMAND, args);
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "missing: " + kBuildTools + "; install as root with: apt-get install " + kBuildTools + "\n");
  EXPECT_FALSE(file_exists(box.apt_log()));
}

// Installing prints nothing on standard output, which is the scripts' own:
// `scripts/main-job.sh > BBS.CTL` holds the control text alone.
TEST(Deps, WhatAptGetSaysGoesToStandardError) {
  if (geteuid() != 0) GTEST_SKIP() << "installing needs root";
  Sandbox box;
  box.talkative_apt_get();
  RunResult r = run_in(box, BASH_COMMAND, deps_call("need_build_tools"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "installing: " + kBuildTools + "\nSetting up\nSetting up\n");
}

// The README's two commands on a machine without the tools, when they cannot
// be had: each names what is missing and stops before it builds anything.
TEST(Deps, TheTwoCommandsStopWithWhatIsMissing) {
  if (geteuid() != 0) GTEST_SKIP() << "installing needs root";
  const struct {
    const char* script;
    std::string missing;
  } scripts[] = {{"main-job.sh", kBuildTools}, {"test.sh", kTestTools}};
  for (const auto& s : scripts) {
    SCOPED_TRACE(s.script);
    Sandbox box;
    box.apt_get(100);
    box.system_command("dirname", "/usr/bin/dirname");
    RunResult r = run_in(box, BASH_COMMAND, {SOURCE_DIR "/scripts/" + std::string(s.script)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "installing: " + s.missing + "\nmissing: " + s.missing +
                         "; apt-get could not install them (no network or no such package?)\n");
    EXPECT_EQ(read_file(box.apt_log()), "update -qq\n");
  }
}

}  // namespace
