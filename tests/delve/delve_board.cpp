/*
 * Builds a board in a temporary directory that stands for drive C: and runs programs against it.
 * Areas and index keys gather in memory and reach the disk only through write(), so a test adds
 * them first, then writes, then runs. Programs find the drive and the parameter file through the
 * environment that options() puts together. ManyAreas does the adding and writing in its
 * constructor and can lay out old lists and predict what a run makes of them.
 */
#include "tests/delve/delve_board.h"

#include "formats/index_keys.h"
#include "formats/prm.h"
#include "testkit/area_builder.h"
#include "testkit/prm_builder.h"

// The path shown here is the one the DelveBoard constructor puts in MAIN.PRM; the two must change
// together.
const char* const kDelveHead =
    "DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n\n"
    "sys files path = `C:\\SYS\\'\n";

const char* const kDelveUsage =
    "\n\n DELVE v0.3\n\n"
    "\tCreates FILES.BBS that match the contents of FILESBBS.DAT\n"
    "\tin each file area. If a FILES.BBS is already there it will\n"
    "\tbe renamed to FILES.BAK. With no parameters DELVE works on\n"
    "\tall areas. Other wise you can list which areas to create\n"
    "\tFILES.BBS\n\n"
    "DELVE 1 2 3 4\tCreates FILES.BBS in areas 1, 2, 3 and 4\n"
    "DELVE 1\t\tCreates FILES.BBS in just area 1\n"
    "DELVE \t\tCreates FILES.BBS in all areas\n\n";

const std::string kNumberIndexOpenFailed =
    "context: opening btree file for read/write, function: cbopen\ncannot open a btree file\n";

std::string prm_with_system_path(const std::string& system_path) {
  return PrmBuilder(18).str(kPrmSystemPath, system_path).bytes();
}

void write_number_index(const std::string& host_path,
                        const std::vector<std::pair<uint16_t, int32_t>>& keys) {
  std::vector<std::pair<std::string, int32_t>> entries;
  for (const auto& [number, item] : keys) entries.emplace_back(number_fdx_key(number), item);
  write_file(host_path, area_index_bytes(entries));
}

DelveBoard::DelveBoard() : DelveBoard("") {}

// root_ is declared before drive_, so the directory exists when drive_ is worked out from it. cwd
// is declared before both and so gets its value in the body.
DelveBoard::DelveBoard(const std::string& below) : drive_(below.empty() ? root_.path() : root_ / below) {
  cwd = drive_;
  write_file(host("BOARD/MAIN.PRM"), prm_with_system_path("C:\\SYS\\"));
  make_dirs(host("SYS"));
}

void DelveBoard::area(uint16_t number, const std::string& download_path) {
  // The key's item is the byte offset of the area's record, so it must be taken before the record
  // is appended: 0 for the first area, the length of the first record for the second.
  keys_.emplace_back(number, int32_t(sysfile_.size()));
  sysfile_ += FareaBuilder("AREA" + std::to_string(number), number, number)
                  .text(kFtTitle, "Area " + std::to_string(number))
                  .text(kFtDownloadPath, download_path)
                  .text(kFtUploadPath, "C:\\UP\\")
                  .bytes();
}

void DelveBoard::write() const {
  write_file(host("SYS/SysFile.Dat"), sysfile_);
  write_number_index(host("SYS/NUMBER.FDX"), keys_);
  db.write(host("SYS"));
}

RunOptions DelveBoard::options(const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& unset) const {
  RunOptions opt;
  opt.cwd = cwd;
  opt.env = {{"WREN_DRIVE_C", drive_}, {"WREN", "C:\\BOARD\\MAIN"}};
  // The caller's values replace the defaults, and unset comes last, so a name given in both ends
  // up removed.
  for (const auto& [k, v] : env) opt.env[k] = v;
  for (const auto& u : unset) opt.env.erase(u);
  opt.unset = unset;
  return opt;
}

RunResult DelveBoard::run_program_as(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::vector<std::string>& unset) const {
  return run_program(program, args, options(env, unset));
}

RunResult DelveBoard::run(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& unset) const {
  return run_program_as(PROGRAM_DELVE, args, env, unset);
}

namespace {
// The host side of the DOS path C:\FILES\A<n>\, relative to the drive, with a closing slash so
// that a file name can follow directly.
std::string area_dir(int n) { return "FILES/A" + std::to_string(n) + "/"; }
}  // namespace

ManyAreas::ManyAreas(int n) : areas(n) {
  for (int a = 1; a <= areas; ++a) {
    area(uint16_t(a), "C:\\FILES\\A" + std::to_string(a) + "\\");
    one_file(uint16_t(a), "F.ZIP", ("file of area " + std::to_string(a)).c_str());
    make_dirs(host(area_dir(a)));
  }
  // Must follow the loop, since area() and one_file() touch no file themselves.
  write();
}

// Needed again before each run that is to be compared, because a run replaces both files.
void ManyAreas::lay_out_lists() const {
  for (int a = 1; a <= areas; ++a) {
    write_file(host(area_dir(a) + "FILES.BBS"), "old list " + std::to_string(a) + "\r\n");
    write_file(host(area_dir(a) + "FILES.BAK"), "older list " + std::to_string(a) + "\r\n");
  }
}

std::string ManyAreas::lists() const {
  std::string all;
  for (int a = 1; a <= areas; ++a)
    all += read_file(host(area_dir(a) + "FILES.BBS")) + "|" + read_file(host(area_dir(a) + "FILES.BAK")) + "\n";
  return all;
}

std::string ManyAreas::lists_after_a_run() const {
  std::string all;
  // The new list holds the area's one file, the former FILES.BBS has become FILES.BAK, and the
  // older backup is gone. The bar and the last newline are the separators lists() adds, so both
  // functions must keep the same layout.
  for (int a = 1; a <= areas; ++a)
    all += "F.ZIP          file of area " + std::to_string(a) + "\r\n|old list " + std::to_string(a) + "\r\n\n";
  return all;
}
