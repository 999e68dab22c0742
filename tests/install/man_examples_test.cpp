// Every command in the EXAMPLES of every manual page, as a sysop pastes it
// into a shell on an installed system: the build installed into a scratch
// prefix, the board of the examples (/srv/board, where the commands start)
// a copy of the sample board, its settings file and log directory in
// scratch places. Each command ends
// with the status the page documents for it; a file's text, a crontab line
// or a command for the service manager is not run.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/board_copy.h"
#include "testkit/tools.h"

namespace {

// The commands of a page's EXAMPLES, as the page shows them: the lines of
// its .EX blocks with groff's escapes for \, - and quotes undone, comments
// and empty lines left out, a line ending in \, |, || or && joined to the next.
std::vector<std::string> example_commands(const std::string& source) {
  const size_t start = source.find("\n.SH EXAMPLES\n");
  if (start == std::string::npos) return {};
  const size_t end = source.find("\n.SH ", start + 1);
  std::istringstream in(source.substr(start, end - start));
  std::vector<std::string> commands;
  bool in_block = false, continued = false;
  for (std::string line; std::getline(in, line);) {
    if (line == ".EX" || line == ".EE") {
      in_block = line == ".EX";
      continue;
    }
    if (!in_block) continue;
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        text += line[i];
      } else if (line.compare(i, 4, "\\(aq") == 0 || line.compare(i, 4, "\\(dq") == 0) {
        text += line[i + 2] == 'a' ? '\'' : '"';
        i += 3;
      } else {
        const char c = line[++i];
        if (c == 'e' || c == '\\') text += '\\';
        if (c == '-') text += '-';
      }
    }
    if (continued) {
      commands.back() += "\n" + text;
    } else if (!text.empty() && text[0] != '#') {
      commands.push_back(text);
    }
    const auto ends_with = [&](const std::string& tail) {
      return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    continued = !commands.empty() && (ends_with("\\") || ends_with("|") || ends_with("&&"));
  }
  return commands;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Each page's commands in order, a status each: a digit, or '-' for one
// that is not run.
struct PageExamples {
  const char* page;
  const char* statuses;
};
const PageExamples kPages[] = {
    {"tallow.1", "00"},
    {"namedex.1", "10"},
    {"delve.1", "000"},
    {"userfix.1", "00"},
    {"markseed.1", "00"},
    {"cbtcheck.1", "00000"},
    {"wrendump.1", "00"},
    {"wrencheck.1", "1100"},  // the sample board has no user.ndx yet, nor two lists
    {"wrenutil.conf.5", "-----------0"},  // the file's lines, then a run that reads it
    {"wrenutil.7", "0000"},
    {"wrenutil-nightly.8", "00---"},  // systemctl, journalctl, the crontab line
};

TEST(ManExamples, EveryCommandEndsWithItsDocumentedStatus) {
  TempDir prefix;
  RunResult installed = run_program(CMAKE_COMMAND_PATH, {"--install", BUILD_DIR, "--prefix", prefix.path()});
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  std::vector<std::string> pages;
  for (const std::string& p : split_words(PROGRAM_NAMES)) pages.push_back(p + ".1");
  for (const std::string& p : split_words(OTHER_PAGES)) pages.push_back(p);
  ASSERT_EQ(pages.size(), std::size(kPages));

  for (const PageExamples& page : kPages) {
    SCOPED_TRACE(page.page);
    TempDir d;
    copy_sample_board(d / "board");
    for (const char* area : {"CHAT", "NETMAIL", "SYSOPS"}) make_dirs(d / "board/MSGS/" + area);  // as a board in use
    make_dirs(d / "tmp");
    const std::string conf = d / "wrenutil.conf";
    write_file(conf, "[drives]\nC = " + d / "board" + "\n[board]\nWREN = C:\\BBS\n[nightly]\nSYSTEM = " +
                         d / "board/SYS" + "\nLOG = " + d / "log" + "\n");
    ::chmod(conf.c_str(), 0644);
    RunOptions options{d / "board",  // a sysop in /srv/board
                       {{"PATH", prefix / INSTALL_BINDIR + ":" + prefix / INSTALL_SBINDIR + ":/usr/bin:/bin"},
                        {"WREN_CONFIG", conf},
                        {"HOME", d.path()},
                        {"TMPDIR", d / "tmp"},
                        {"SOURCE_DATE_EPOCH", "1700000000"},
                        {"TZ", "UTC"}},
                       {"WREN", "WREN_DRIVE_C", "WREN_NIGHTLY_SYSTEM", "WREN_NIGHTLY_LOG", "XDG_CONFIG_HOME"},
                       "",
                       false};
    const std::vector<std::string> commands = example_commands(read_file(PAGES_DIR "/" + std::string(page.page)));
    ASSERT_EQ(commands.size(), std::string(page.statuses).size());
    for (size_t i = 0; i < commands.size(); ++i) {
      SCOPED_TRACE(commands[i]);
      if (page.statuses[i] == '-') continue;
      std::string command = replaced(commands[i], "/srv/board", d / "board");
      command = replaced(command, "/var/log/wrenutil", d / "log");
      command = replaced(command, "/etc/wrenutil.conf", conf);
      command = replaced(command, "/usr/share/doc/wrenutil", prefix / INSTALL_DOCDIR);
      RunResult r = run_program("/bin/sh", {"-c", command}, options);
      EXPECT_EQ(r.status, page.statuses[i] - '0') << r.out << r.err;
    }
  }
}

}  // namespace
