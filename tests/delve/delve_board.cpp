#include "tests/delve/delve_board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/le.h"
#include "formats/prm.h"
#include "tests/support/area_builder.h"
#include "tests/support/prm_builder.h"

const char* const kDelveHead =
    "DELVE v0.3 convert Wren 1.70 file areas to FILES.BBS\n\n"
    "sys files path = `C:\\SYS\\'\n";

std::string prm_with_system_path(const std::string& system_path) {
  return PrmBuilder(18).str(PRM_SYSTEM_PATH, system_path).bytes();
}

// One leaf of 512 bytes holds the few keys a test needs; laid out as bytes
// until the library can insert.
void write_number_index(const std::string& host_path,
                        const std::vector<std::pair<uint16_t, int32_t>>& keys) {
  constexpr size_t kBlock = 512;
  std::vector<std::pair<std::string, int32_t>> entries;
  for (const auto& [number, item] : keys) entries.emplace_back(number_fdx_key(number), item);
  std::sort(entries.begin(), entries.end());
  std::string file(2 * kBlock, '\0');
  uint8_t* ctl = reinterpret_cast<uint8_t*>(&file[0]);
  uint8_t* leaf = ctl + kBlock;
  put_le16(ctl + 0, kBlock);
  if (!entries.empty()) {
    for (size_t at : {2, 6, 10, 14}) put_le32(ctl + at, 1);  // root, last, first and last leaf
    put_le16(ctl + 22, 1);                                   // depth
    put_le32(leaf + 0, 0xFFFFFFFFu);                         // a leaf
    put_le16(leaf + 12, uint16_t(entries.size()));
    size_t start = kBlock;
    for (const auto& e : entries) start -= e.first.size();
    if (16 + 8 * entries.size() > start) std::abort();
    put_le16(leaf + 14, uint16_t(start));
    size_t at = start;
    for (size_t i = 0; i < entries.size(); ++i) {
      uint8_t* dir = leaf + 16 + 8 * i;
      put_le16(dir + 0, uint16_t(at));
      put_le16(dir + 2, uint16_t(entries[i].first.size()));
      put_le32(dir + 4, uint32_t(entries[i].second));
      std::memcpy(leaf + at, entries[i].first.data(), entries[i].first.size());
      at += entries[i].first.size();
    }
  } else {
    file.resize(kBlock);
  }
  uint16_t parity = 0;
  for (size_t w = 0; w < 12; ++w) parity ^= le16(ctl + 2 * w);
  put_le16(ctl + 24, parity);
  write_file(host_path, file);
}

DelveBoard::DelveBoard() {
  write_file(host("BOARD/MAIN.PRM"), prm_with_system_path("C:\\SYS\\"));
  make_dirs(host("SYS"));
}

void DelveBoard::area(uint16_t number, const std::string& download_path) {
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

RunResult DelveBoard::run_program_as(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env,
                                     const std::vector<std::string>& unset) const {
  RunOptions opt;
  opt.cwd = root_.path();
  opt.env = {{"WREN_DRIVE_C", root_.path()}, {"WREN", "C:\\BOARD\\MAIN"}};
  for (const auto& [k, v] : env) opt.env[k] = v;
  for (const auto& u : unset) opt.env.erase(u);
  opt.unset = unset;
  return run_program(program, args, opt);
}

RunResult DelveBoard::run(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::vector<std::string>& unset) const {
  return run_program_as(PROGRAM_DELVE, args, env, unset);
}
