// cbtcheck on index files: sound ones written by the library (statistics,
// exact lines), broken ones (the first fault with its block, exit 1), files
// that are no index at all and wrong command lines (exit 2), and the key fold
// picked by switch or by file name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CBT/cbtree.h"
#include "tests/support/area_builder.h"
#include "tests/support/bounded_run.h"
#include "tests/support/files.h"
#include "tests/support/index_image.h"
#include "tests/support/run.h"
#include "tests/support/user_builder.h"

namespace {

// Runs cbtcheck as a separate process on index files and compares its output and exit status: 0
// for sound, 1 for a fault, 2 for a file not checked, a wrong command line or a report that cannot
// be written. The files come from two sources. write_index drives the tree library from start to
// close, and image() lays out a small tree of known shape as bytes, which the tests then patch to
// make one chosen fault. sound_lines builds the full report expected for a file without faults.
struct Key {
  std::string key;
  int32_t item;
};

// Writes an index with the library: cbcreate, cbinsert of every key (equal
// keys allowed when dup_ok), cbclose, cbexit.
void write_index(const std::string& path, int fold, int16_t blksize, const std::vector<Key>& keys,
                 int dup_ok = 0) {
  // A failed ASSERT_* returns without a value, so this helper has to stay void, and it leaves the
  // helper only, not the test that called it.
  ASSERT_EQ(cbinit(0, 0), 1);
  // The fold is a setting of the library, not an argument of cbcreate. It must be in force before
  // the first insertion, which places keys by it, and the former value is put back at the end for
  // later tests.
  int old = cbkeyfold(fold);
  Tree* t = cbcreate(path.c_str(), nullptr, blksize);
  ASSERT_NE(t, nullptr);
  for (const Key& k : keys)
    ASSERT_EQ(cbinsert(t, k.key.data(), int(k.key.size()), k.item, dup_ok) > 0, true) << k.key;
  ASSERT_EQ(cbclose(t), 1);
  ASSERT_EQ(cbexit(), 1);
  cbkeyfold(old);
}

// The fill is passed as text because a tree without leaves prints "-" in place of a percentage.
std::string sound_lines(const std::string& name, int blksize, long entries, int depth, long blocks, long leaves,
                        const char* fill, long released, const char* fold) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%s: sound\n  block size       %d\n  entries          %ld\n  depth            %d\n"
                "  blocks           %ld\n  leaves           %ld\n  leaf fill        %s\n"
                "  released blocks  %ld\n  key fold         %s\n",
                name.c_str(), blksize, entries, depth, blocks, leaves, fill, released, fold);
  return text;
}

RunResult check(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.cwd = dir.path();
  return run_program(PROGRAM_CBTCHECK, args, o);
}

TEST(Cbtcheck, SoundFilesFromTheLibraryPrintTheirStatistics) {
  TempDir d;
  write_index(d / "NUMBER.FDX", CB_FOLD_LOWER, 512, {{"00001", 0}, {"00002", 607}, {"00003", 1200}});
  write_index(d / "empty.ndx", CB_FOLD_LOWER, 0, {});
  // Each index is built with the fold cbtcheck picks for its name, upper case for user.ndx and
  // lower case for the other two, so no switch is needed.
  write_index(d / "user.ndx", CB_FOLD_UPPER, 512, {{"Quill, Ada", 0}, {"Stone, Bob", 1024}});

  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // 16 + 3 x 8 + 15 key bytes = 55 of 512
      {{"NUMBER.FDX"}, sound_lines("NUMBER.FDX", 512, 3, 1, 1, 1, "10.7%", 0, "lower case")},
      {{"empty.ndx"}, sound_lines("empty.ndx", 512, 0, 0, 0, 0, "-", 0, "lower case")},
      // 16 + 2 x 8 + 20 = 52 of 512
      {{"user.ndx"}, sound_lines("user.ndx", 512, 2, 1, 1, 1, "10.2%", 0, "upper case")},
      {{"-k", "-z", "user.ndx"}, sound_lines("user.ndx", 512, 2, 1, 1, 1, "10.2%", 0, "upper case")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunResult r = check(d, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Cbtcheck, AManyLevelTreeFromTheLibraryIsSound) {
  TempDir d;
  std::vector<Key> keys;
  for (int i = 0; i < 300; ++i) {
    char k[16];
    // 7919 shares no factor with 1000, so the 300 numbers are distinct, as -k demands, and arrive
    // out of order: 0, 919, 838, 757.
    std::snprintf(k, sizeof k, "key %05d", (i * 7919) % 1000);
    keys.push_back({k, i});
  }
  write_index(d / "big.ndx", CB_FOLD_LOWER, 64, keys);
  RunResult r = check(d, {"-k", "big.ndx"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find("entries"))),
            "big.ndx: sound\n  block size       64\n  entries          300");
  // The line end belongs to the search text: without it a depth of 10 or more would match as well.
  EXPECT_EQ(r.out.find("  depth            1\n"), std::string::npos);
}

// Leaves 1-4 of three keys each (K000, K002, ... K022), nodes 5 and 6,
// root 7; block size 64.
constexpr int kBs = 64;
std::string image() {
  std::vector<ImageEntry> es;
  for (int i = 0; i < 12; ++i) {
    char k[8];
    std::snprintf(k, sizeof k, "K%03d", 2 * i);
    es.push_back({k, i});
  }
  // Twelve entries at three to a leaf make four leaves; at three to a node these need two nodes
  // and so a root. With control block 0 the file has 8 blocks, 512 bytes.
  return image_tree(kBs, es, 3, 3);
}
size_t at(int block, size_t off) { return size_t(block) * kBs + off; }

TEST(Cbtcheck, TheFirstFaultWithItsBlock) {
  struct Case {
    const char* what;
    // Changes a fresh copy of the sound image. Within a block the left sibling is at 4, the right
    // one at 8, key_cnt at 12, key_start at 14 and the directory from 16. Keys are packed at the
    // block's end, so byte 60 of leaf 2 starts its third key: K010 becomes A010, which sorts below
    // K008.
    std::function<void(std::string*)> patch;
    std::string fault;
  } cases[] = {
      {"sound image", [](std::string*) {}, ""},
      {"a key out of order", [](std::string* f) { (*f)[at(2, kBs - 4)] = 'A'; },
       "block 2: entry 2 out of order"},
      {"key_start below the directory", [](std::string* f) { image_put16(f, at(3, 14), 20); },
       "block 3: key_start 20 out of place"},
      {"right sibling cut", [](std::string* f) { image_put32(f, at(2, 8), 0); },
       "block 1: level does not match the references of its parents"},
      {"left sibling wrong", [](std::string* f) { image_put32(f, at(4, 4), 2); },
       "block 4: left_sib does not match the chain"},
      {"a child out of range", [](std::string* f) { image_put32(f, at(5, 16 + 8), 99); },
       "block 5: child block number 99 out of range"},
      {"a separator that is no first entry", [](std::string* f) { image_put32(f, at(5, 16 + 4), 77); },
       "block 5: separator 0 is not the first entry below its child"},
      {"depth wrong",
       [](std::string* f) {
         image_put16(f, 22, 2);
         // The parity covers the control record and must be renewed after a change to it.
         // Otherwise the run would stop at the parity error with status 2 and never reach the
         // depth.
         image_fix_parity(f);
       },
       "block 0: depth 2 but the tree has 3 levels"},
      {"root out of range",
       [](std::string* f) {
         // The last block is 7, so 8 is the lowest root out of range.
         image_put32(f, 2, 8);
         image_fix_parity(f);
       },
       "block 0: root 8 out of range"},
      {"a block more than last_blk", [](std::string* f) { f->append(size_t(kBs), '\0'); },
       "block 0: last_blk 7 but the file holds 9 blocks"},
      {"a cut block", [](std::string* f) { f->resize(f->size() - 10); },
       "block 7: file size is not a whole number of blocks"},
      {"a released chain that loops",
       [](std::string* f) {
         f->append(image_block(kBs, ImageBlock{}));  // block 8: released, low_path 0
         image_put32(f, at(8, 0), 0);
         // Block 8 names itself as the next released block, which closes the loop. last_blk (6)
         // and the head of the released chain (18) are set to 8 as well, so that the block count
         // agrees and the check gets as far as following the chain.
         image_put32(f, at(8, 4), 8);
         image_put32(f, 6, 8);
         image_put32(f, 18, 8);
         image_fix_parity(f);
       },
       "block 8: released chain loops"},
      {"a block neither in the tree nor released",
       [](std::string* f) {
         f->append(size_t(kBs), '\0');
         // With last_blk raised the file size is right, so the fault left is that nothing refers
         // to block 8.
         image_put32(f, 6, 8);
         image_fix_parity(f);
       },
       "block 8: neither in the tree nor released"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::string f = image();
    c.patch(&f);
    write_file(d / "NAME.FDX", f);
    RunResult r = check(d, {"NAME.FDX"});
    if (c.fault.empty()) {
      EXPECT_EQ(r.status, 0);
      // A leaf uses 16 + 3 x 8 + 3 x 4 = 52 of 64 bytes, 81.25%, printed as 81.2%.
      EXPECT_EQ(r.out, sound_lines("NAME.FDX", kBs, 12, 3, 7, 4, "81.2%", 0, "lower case"));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "NAME.FDX: " + c.fault + "\n");
    }
    EXPECT_EQ(r.err, "");
  }
}

TEST(Cbtcheck, ALibraryFileWithABrokenLeaf) {
  TempDir d;
  write_index(d / "NAME.MDX", CB_FOLD_LOWER, 512, {{"chat", 0}, {"netmail", 200}, {"sysops", 400}});
  std::string f = read_file(d / "NAME.MDX");
  // The only leaf starts at 512, right after the control block. The raised count makes the checker
  // take the bytes at 40, behind the three real entries, for a fourth one, number 3. The control
  // record is untouched, so no parity needs renewing.
  image_put16(&f, 512 + 12, 4);  // block 1: key_cnt 4 of 3 entries
  write_file(d / "NAME.MDX", f);
  RunResult r = check(d, {"NAME.MDX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "NAME.MDX: block 1: key area not packed at entry 3\n");
}

// Built with upper case, "ab" sorts before "a_"; with lower case after it.
TEST(Cbtcheck, TheKeyFoldBySwitchOrByName) {
  TempDir d;
  // In ASCII "_" lies between the two letter cases: "B" is 0x42, "_" 0x5F and "b" 0x62. The order
  // of these two keys therefore tells which fold built the file.
  write_index(d / "upper.idx", CB_FOLD_UPPER, 512, {{"ab", 1}, {"a_", 2}});
  const std::string bytes = read_file(d / "upper.idx");
  write_file(d / "USER.NDX", bytes);
  write_file(d / "NAME.FDX", bytes);
  struct Case {
    // With both -l and -u given the later one counts, and a switch goes before the file name's
    // default.
    std::vector<std::string> args;
    int status;
    std::string first_line;
  } cases[] = {
      {{"USER.NDX"}, 0, "USER.NDX: sound"},
      {{"-l", "USER.NDX"}, 1, "USER.NDX: block 1: entry 1 out of order"},
      {{"NAME.FDX"}, 1, "NAME.FDX: block 1: entry 1 out of order"},
      {{"-u", "NAME.FDX"}, 0, "NAME.FDX: sound"},
      {{"-l", "-u", "NAME.FDX"}, 0, "NAME.FDX: sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    RunResult r = check(d, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
  }
}

// -k and -z tighten the check: the file is sound without them.
TEST(Cbtcheck, EqualKeysAndGapBytesOnlyWhenAsked) {
  TempDir d;
  write_index(d / "dups.idx", CB_FOLD_LOWER, 512, {{"same", 1}, {"SAME", 2}}, 1);
  std::string gap = image();
  // The directory of three entries ends at 16 + 3 x 8 = 40 and the keys begin at 52, so this is
  // the first byte of the gap; the report gives the same 40.
  gap[at(1, 16 + 3 * 8)] = 'x';  // in the free gap of leaf 1
  write_file(d / "NAME.FDX", gap);
  struct Case {
    const char* name;
    const char* option;
    std::string fault;
  } cases[] = {
      {"dups.idx", "-k", "dups.idx: block 1: entry 1 repeats a key\n"},
      {"NAME.FDX", "-z", "NAME.FDX: block 1: non-zero byte in the free gap at 40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    RunResult plain = check(d, {c.name});
    EXPECT_EQ(plain.status, 0) << plain.out;
    RunResult strict = check(d, {c.option, c.name});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, c.fault);
  }
}

// Every file that cannot be checked, each way: status 2, the report on
// standard output ("not checked" for a file that is no index, and the
// statistics of an index whose data file cannot be compared), the host path
// and the reason on standard error, and every file as it was. The user file
// is read only as the data of user.ndx.
TEST(Cbtcheck, EachFailureIsSaidOnStandardError) {
  TempDir d;
  std::string bad_parity = image();
  bad_parity[2] ^= 1;
  std::string small_blocks = image_ctl(ImageCtl{});
  image_put16(&small_blocks, 0, 32);
  image_fix_parity(&small_blocks);
  write_file(d / "parity.ndx", bad_parity);
  write_file(d / "small.ndx", small_blocks);
  write_file(d / "text.ndx", "no index here\n");
  write_file(d / "empty.ndx", "");
  make_dirs(d / "dir.ndx");
  write_file(d / "SYS/user.ndx", image_tree(512, {{"Quill, Ada", 0}}, 4));
  write_file(d / "SYS/other.ndx", read_file(d / "SYS/user.ndx"));
  write_file(d / "SYS/NUMBER.FDX", area_index_bytes({{"00001", 0}}));
  write_file(d / "SYS/USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill"}));
  make_dirs(d / "SYS/users.dir");
  ASSERT_EQ(symlink("USER.DAT", (d / "SYS/users.ndx").c_str()), 0);
  const std::string user_ndx = sound_lines("C:\\SYS\\user.ndx", 512, 1, 1, 1, 1, "6.6%", 0, "upper case");
  const std::string refused =
      "the user file, read only as the data of user.ndx (read as anything else, its passwords could show)";
  const std::string sys = d / "SYS/";
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"parity.ndx"}, "parity.ndx: not checked: block 0: control record parity error\n",
       "cbtcheck: parity.ndx: not checked: block 0: control record parity error\n"},
      {{"small.ndx"}, "small.ndx: not checked: block 0: block size 32 below 33\n",
       "cbtcheck: small.ndx: not checked: block 0: block size 32 below 33\n"},
      {{"text.ndx"}, "text.ndx: not checked: block 0: file shorter than a control record\n",
       "cbtcheck: text.ndx: not checked: block 0: file shorter than a control record\n"},
      {{"empty.ndx"}, "empty.ndx: not checked: block 0: file shorter than a control record\n",
       "cbtcheck: empty.ndx: not checked: block 0: file shorter than a control record\n"},
      {{"missing.ndx"}, "", "cbtcheck: missing.ndx: No such file or directory\n"},
      {{"dir.ndx"}, "", "cbtcheck: dir.ndx: Is a directory\n"},
      // A DOS path is named as the host path it leads to.
      {{"C:\\sys\\MISSING.NDX"}, "", "cbtcheck: " + sys + "MISSING.NDX: No such file or directory\n"},
      {{"C:\\SYS\\USER.DAT"}, "C:\\SYS\\USER.DAT: not checked: " + refused + "\n",
       "cbtcheck: " + sys + "USER.DAT: not checked: " + refused + "\n"},
      {{"C:\\SYS\\users.ndx"}, "C:\\SYS\\users.ndx: not checked: " + refused + "\n",
       "cbtcheck: " + sys + "users.ndx: not checked: " + refused + "\n"},
      {{"--data", "C:\\SYS\\MISSING.DAT", "C:\\SYS\\user.ndx"}, user_ndx,
       "cbtcheck: " + sys + "MISSING.DAT: No such file or directory\n"},
      {{"--data", "C:\\SYS\\users.dir", "C:\\SYS\\user.ndx"}, user_ndx, "cbtcheck: " + sys + "users.dir: Is a directory\n"},
      {{"--data", "C:\\SYS\\USER.DAT", "C:\\SYS\\other.ndx"},
       sound_lines("C:\\SYS\\other.ndx", 512, 1, 1, 1, 1, "6.6%", 0, "lower case"),
       "cbtcheck: " + sys + "other.ndx: no data check for this index (user.ndx, NUMBER.FDX, NAME.FDX, NAME.MDX)\n"},
      {{"--data", "C:\\SYS\\USER.DAT", "C:\\SYS\\NUMBER.FDX"},
       sound_lines("C:\\SYS\\NUMBER.FDX", 512, 1, 1, 1, 1, "5.7%", 0, "lower case"),
       "cbtcheck: " + sys + "USER.DAT: " + refused + "\n"},
  };
  const auto before = read_tree(d.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunOptions o;
    o.cwd = d.path();
    o.env = {{"WREN_DRIVE_C", d.path()}};
    RunResult r = run_program(PROGRAM_CBTCHECK, c.args, o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_tree(d.path()), before);
  }
}

// Each file operation of a run failing in turn (cbtcheck built with the
// fault hook): a run either says what a clean one says, or fails with
// status 2 and one line naming the file that failed, as a host path, and
// the system's reason.
TEST(Cbtcheck, EachFailedFileOperationNamesItsFile) {
  TempDir d;
  write_file(d / "SYS/USER.DAT", user_file_bytes(std::vector<std::string>{"Ada Quill", "Bob Stone"}));
  write_file(d / "SYS/user.ndx", image_tree(512, {{"Quill, Ada", 0}, {"Stone, Bob", 1024}}, 4));
  const std::vector<std::string> args = {"--data", "C:\\SYS\\USER.DAT", "C:\\SYS\\user.ndx"};
  RunOptions o;
  o.cwd = d.path();
  o.env = {{"WREN_DRIVE_C", d.path()}};
  o.unset = {"WREN_FAULT_ALLOC_AT", "WREN_FAULT_KILL_AT", "WREN_FAULT_TEAR_AT", "WREN_FAULT_RUN_AT"};
  const RunResult clean = run_program(PROGRAM_CBTCHECK, args, o);
  ASSERT_EQ(clean.status, 0);
  const std::string fault = "Input/output error\n";
  int k = 1;
  for (; k < 100; ++k) {
    SCOPED_TRACE("k=" + std::to_string(k));
    o.env["WREN_FAULT_AT"] = std::to_string(k);
    o.env["WREN_FAULT_MARK"] = d / "fired";
    remove((d / "fired").c_str());
    const RunResult r = run_program(PROGRAM_CBTCHECK_FAULTY, args, o);
    if (!file_exists(d / "fired")) break;
    if (r.status == 0) {
      EXPECT_EQ(r.out, clean.out);
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err == "cbtcheck: " + d / "SYS/user.ndx: " + fault ||
                r.err == "cbtcheck: " + d / "SYS/USER.DAT: " + fault)
        << r.err;
  }
  EXPECT_GT(k, 6);  // opens, locks and reads of both files
}

const std::string kUsage =
    "usage: cbtcheck [-u | -l] [-k] [-z] [--data FILE] index-file...\n"
    "  -u, --upper        keys folded to upper case (default for user.ndx)\n"
    "  -l, --lower        keys folded to lower case (default for every other file)\n"
    "  -k, --unique-keys  no two entries may have equal keys\n"
    "  -z, --zero-gaps    the free gap of every block must be zero\n"
    "  -d, --data FILE    check the index against the file it indexes: user.ndx\n"
    "                     the user file, NUMBER.FDX and NAME.FDX SysFile.Dat,\n"
    "                     NAME.MDX SysMsg.Dat\n"
    "  -h, --help         this text\n"
    "      --version      the version\n";

TEST(Cbtcheck, WrongCommandLinesGiveTheUsage) {
  TempDir d;
  struct Case {
    std::vector<std::string> args;
    std::string err;  // getopt's own word before the usage
  } cases[] = {
      {{}, ""},
      {{"-u"}, ""},
      {{"-x", "a.ndx"}, "invalid option -- 'x'\n"},
      {{"--fold", "a.ndx"}, "unrecognized option '--fold'\n"},
      {{"a.ndx", "--data"}, "option '--data' requires an argument\n"},
  };
  for (const Case& c : cases) {
    RunResult r = check(d, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // getopt puts the name the program was started by before its message, here the full path.
    // Cases without such a message expect the usage alone.
    EXPECT_EQ(r.err, (c.err.empty() ? "" : std::string(PROGRAM_CBTCHECK) + ": " + c.err) + kUsage);
  }
}

TEST(Cbtcheck, HelpAndVersionOnStandardOutput) {
  TempDir d;
  for (const char* opt : {"-h", "--help"}) {
    RunResult r = check(d, {opt, "ignored.ndx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
  }
  RunResult v = check(d, {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "cbtcheck (wrenutil) 2.37\n");
  EXPECT_EQ(v.err, "");
  EXPECT_TRUE(read_tree(d.path()).empty());  // nothing made, nothing read
}

// Combined short options, "--" before a name that starts with "-", several
// files in one run with the worst status of them.
TEST(Cbtcheck, SeveralFilesAndCombinedOptions) {
  TempDir d;
  write_index(d / "dups.idx", CB_FOLD_LOWER, 512, {{"same", 1}, {"SAME", 2}}, 1);
  write_index(d / "-one.ndx", CB_FOLD_LOWER, 512, {{"one", 1}});
  write_file(d / "text.ndx", "no index here\n");
  // 16 + 8 + 3 = 27 of 512 bytes, 5.3%.
  const std::string one = sound_lines("-one.ndx", 512, 1, 1, 1, 1, "5.3%", 0, "lower case");
  struct Case {
    std::vector<std::string> args;
    // A fault does not end the run: in the last case "-one.ndx" is still checked after a faulty
    // file and an unreadable one, and the highest of 1, 2 and 0 becomes the status.
    int status;
    std::string out;
  } cases[] = {
      {{"-kz", "--", "-one.ndx"}, 0, one},
      {{"-kz", "--", "-one.ndx", "dups.idx"}, 1, one + "dups.idx: block 1: entry 1 repeats a key\n"},
      {{"-k", "dups.idx", "text.ndx", "--", "-one.ndx"}, 2,
       "dups.idx: block 1: entry 1 repeats a key\n"
       "text.ndx: not checked: block 0: file shorter than a control record\n" + one},
  };
  for (const Case& c : cases) {
    RunResult r = check(d, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// A report that cannot be written is a failure, said on standard error.
TEST(Cbtcheck, AReportThatCannotBeWrittenFails) {
  TempDir d;
  write_index(d / "NUMBER.FDX", CB_FOLD_LOWER, 512, {{"00001", 0}});
  RunOptions o;
  o.cwd = d.path();
  // Writes to /dev/full fail as on a full disk, and the shell is there for the redirection. The
  // index is sound, so the 2 comes from the failed write alone.
  RunResult r = run_program("/bin/sh", {"-c", std::string("\"") + PROGRAM_CBTCHECK + "\" NUMBER.FDX >/dev/full"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "cbtcheck: standard output: No space left on device\n");
}

// A lost console is a failure said on standard error, not a death by
// SIGPIPE: standard output closed, or a pipe whose reader is gone.
TEST(Cbtcheck, ALostConsoleFailsWithoutDying) {
  TempDir d;
  write_index(d / "NUMBER.FDX", CB_FOLD_LOWER, 512, {{"00001", 0}});
  const std::pair<bool, const char*> cases[] = {{true, "Bad file descriptor"}, {false, "Broken pipe"}};
  for (const auto& [closed, why] : cases) {
    SCOPED_TRACE(why);
    RunResult r = run_without_stdout(PROGRAM_CBTCHECK, {"NUMBER.FDX"}, d.path(), closed);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("cbtcheck: standard output: ") + why + "\n");
  }
}

// Every name cbtcheck reads may have been planted: a FIFO or a directory
// under an index's name or the data file's is refused at once, naming the
// file and why; status 2. A hang fails the run (timeout) instead of
// blocking it.
TEST(Cbtcheck, SpecialFilesAreRefusedWithoutBlocking) {
  TempDir d;
  write_index(d / "user.ndx", CB_FOLD_UPPER, 512, {{"Quill, Ada", 0}});
  ASSERT_EQ(mkfifo((d / "fifo.ndx").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((d / "USER.DAT").c_str(), 0600), 0);
  make_dirs(d / "dir.ndx");
  make_dirs(d / "USERS");
  const std::string fifo = "not a regular file (a FIFO, device or socket)\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"fifo.ndx"}, "cbtcheck: fifo.ndx: " + fifo},
      {{"dir.ndx"}, "cbtcheck: dir.ndx: Is a directory\n"},
      {{"--data", "USER.DAT", "user.ndx"}, "cbtcheck: USER.DAT: " + fifo},
      {{"--data", "USERS", "user.ndx"}, "cbtcheck: USERS: Is a directory\n"},
  };
  RunOptions o;
  o.cwd = d.path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RunResult r = run_bounded(PROGRAM_CBTCHECK, c.args, o);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
