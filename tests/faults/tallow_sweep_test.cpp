// TALLOW on the sample board, with its version-18 and its version-17
// parameter file, each file operation, then each allocation, failing in
// turn. A run that exits 0 wrote the whole control text. A run that exits 4
// names the file on standard error ("tallow: ...") and passed over a
// failure TALLOW is documented to pass over:
// - SysFile.Dat or SysMsg.Dat that does not open: its message on standard
//   error, the section without areas;
// - an old-layout SYSTEMxx.DAT that does not open: the areas of that number
//   left out; an echo control file that does not open: the other form
//   tried, and with neither the message section is its heading alone;
// - an area name index that does not open or whose walk fails (also when the
//   library cannot start): the areas without their NAME lines;
// - a menu file that does not open, does not read, or whose buffer cannot be
//   allocated: the language keeps only its "Getting menus from" comment;
// A failure to close a file it only read loses nothing: exit 0. Anything
// else exits 1 with a message on standard error.
#include "tests/faults/sweep.h"

#include <sstream>

#include "tests/faults/board_copy.h"

namespace {

std::map<std::string, std::string> env_for(const std::string& root) {
  return {{"WREN_DRIVE_C", root}, {"SOURCE_DATE_EPOCH", "1700000000"}, {"TZ", "UTC"}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty when `part` is `whole` with only NAME lines, or lines of the menu
// sections, left out; otherwise the first line that breaks the rule.
std::string passed_over_only(const std::string& whole, const std::string& part) {
  std::vector<std::string> w = lines_of(whole), p = lines_of(part);
  size_t j = 0;
  bool in_menus = false;
  for (size_t i = 0; i < w.size(); ++i) {
    in_menus = in_menus || w[i].rfind("%\tGetting menus from: ", 0) == 0;
    if (j < p.size() && p[j] == w[i]) {
      ++j;
      continue;
    }
    if (!in_menus && w[i].rfind("\tNAME\t", 0) != 0) return "missing: " + w[i];
  }
  return j == p.size() ? "" : "unexpected: " + p[j];
}

// The blocks "%\nAREA\t...%\nEND AREA\n%\n" of a control text, each with
// the text before it; the text after the last block is the final piece.
std::vector<std::string> area_pieces(const std::string& text) {
  const std::string head = "%\nAREA\t", tail = "%\nEND AREA\n%\n";
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t at; (at = text.find(head, from)) != std::string::npos;) {
    size_t end = text.find(tail, at);
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(from, at - from));
    pieces.push_back(text.substr(at, end + tail.size() - at));
    from = end + tail.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

// True when `part` is `whole` with some of its area blocks left out, or
// with the message section cut down to its heading (the old layout without
// an echo control file).
bool areas_left_out(const std::string& whole, const std::string& part) {
  const std::string heading = "%\nMESSAGE AREAS\n%\n", end = "%\nEND MESSAGE SECTION\n%\n";
  size_t h = whole.find(heading), e = whole.find(end);
  if (h != std::string::npos && e != std::string::npos && e > h &&
      part == whole.substr(0, h + heading.size()) + whole.substr(e + end.size()))
    return true;
  std::vector<std::string> pieces = area_pieces(whole);
  size_t j = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (part.compare(j, pieces[i].size(), pieces[i]) == 0) {
      j += pieces[i].size();
      continue;
    }
    if (i % 2 == 0) return false;  // only blocks may be left out
  }
  return j == part.size();
}

struct Clean {
  RunResult r;
};

const Clean& clean_run(const std::string& prm) {
  static std::map<std::string, Clean> runs;
  auto it = runs.find(prm);
  if (it != runs.end()) return it->second;
  TempDir d;
  copy_sample_board(d.path());
  Clean c;
  c.r = run_program(PROGRAM_TALLOW, {prm}, RunOptions{d.path(), env_for(d.path()), {}, "", false});
  return runs[prm] = c;
}

using TallowParam = std::tuple<std::string, FaultKind, int>;

std::vector<TallowParam> tallow_sweeps() {
  std::vector<TallowParam> sweeps;
  for (int shard = 0; shard < kSweepShards; ++shard)
    for (TallowParam p : {TallowParam{"BBS", kFileFault, shard}, TallowParam{"BBS", kAllocFault, shard},
                          TallowParam{"OLD", kFileFault, shard}, TallowParam{"OLD", kAllocFault, shard}})
      sweeps.push_back(p);
  return sweeps;
}

class TallowSweep : public ::testing::TestWithParam<TallowParam> {};

TEST_P(TallowSweep, ControlTextIsCompleteOrTheFailureIsReported) {
  const std::string prm = std::get<0>(GetParam());
  const FaultKind kind = std::get<1>(GetParam());
  const int shard = std::get<2>(GetParam());
  const Clean& clean = clean_run(prm);
  ASSERT_EQ(clean.r.status, 0) << clean.r.err;
  int end = sweep_shard(shard, [&](int k) {
    TempDir d;
    copy_sample_board(d.path());
    FaultRun run = run_with_fault(PROGRAM_TALLOW_FAULTY, {prm}, d.path(), env_for(d.path()), kind, k, d / "fault.fired");
    const RunResult& r = run.r;
    expect_no_crash(r);
    if (run.failed.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, clean.r.out);
      EXPECT_EQ(r.err, clean.r.err);
      return false;
    }
    SCOPED_TRACE("failed " + run.failed + "\n" + r.err);
    if (r.status == 1) {
      // The last message names what failed.
      bool said = false;
      for (const char* m : {"Can't find ", "Can't read ", "Not enough memory\n", "Can't malloc memory for old prm file",
                            "VERSION MISMATCH"})
        said = said || contains(r.err, m);
      EXPECT_TRUE(said);
      EXPECT_EQ(r.out.find("\n\n\n", r.out.size() >= 3 ? r.out.size() - 3 : 0), std::string::npos)
          << "the control text's end was written";
      return true;
    }
    if (r.status == 0) {
      EXPECT_EQ(r.out, clean.r.out);
      return true;
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(contains(r.err, "\ntallow: ")) << "the file is named";
    if (r.out == clean.r.out) return true;
    if (contains(r.err, "\nCan't open SYSFILE.DAT file!!\n") || contains(r.err, "\nNo SYSMSG.DAT file!!\n"))
      return true;
    // The lock taken at each open fails an open too.
    if (prm == "OLD" && (run.failed == "open" || run.failed == "lock") && areas_left_out(clean.r.out, r.out))
      return true;
    EXPECT_EQ(passed_over_only(clean.r.out, r.out), "");
    return true;
  });
  if (shard == 0) {
    EXPECT_GT(end, kind == kFileFault ? 40 : 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, TallowSweep,
                         ::testing::ValuesIn(tallow_sweeps()),
                         [](const ::testing::TestParamInfo<TallowParam>& info) {
                           return std::get<0>(info.param) + fault_kind_name(std::get<1>(info.param)) + "Shard" +
                                  std::to_string(std::get<2>(info.param));
                         });

}  // namespace
