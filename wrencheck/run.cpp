// The report's lines, the shared readers, and the run of every family.
#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/read_locked.h"
#include "wrencheck/check.h"

// Texts stop at kCheckFaultsShown while fault_count keeps rising, and a repair already listed is
// not added again, so many faults with one cure name it once. A check already not done stays so,
// as that state outranks faulty in status().
void Check::fault(const std::string& text, const std::string& repair) {
  if (state != kCheckNotDone) state = kCheckFaulty;
  if (faults.size() < kCheckFaultsShown) faults.push_back(text);
  ++fault_count;
  if (repair.empty()) return;
  for (const std::string& r : repairs)
    if (r == repair) return;
  if (repairs.size() < kCheckFaultsShown) repairs.push_back(repair);
}

// Overrides faulty as well as ok. The first reason is kept, so a later failure in the same check
// does not replace it.
void Check::not_done(const std::string& why) {
  state = kCheckNotDone;
  if (this->why.empty()) this->why = why;
}

// Ends the previous check's timing before starting this one's. Callers hold the returned
// reference, and user_index its address, across later adds, so growing checks must not move
// earlier elements.
Check& Report::add(const std::string& name, const std::string& file) {
  finish();
  began = std::chrono::steady_clock::now();
  checks.emplace_back();
  checks.back().name = name;
  checks.back().file = file;
  return checks.back();
}

void Report::finish() {
  if (on_done && !checks.empty())
    on_done(checks.back(), std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

int Report::status() const {
  int worst = 0;
  for (const Check& c : checks) {
    const int s = c.state == kCheckNotDone ? 2 : c.state == kCheckFaulty ? 1 : 0;
    if (s > worst) worst = s;
  }
  return worst;
}

ReadBoardFile read_board_file(const std::string& dos_path) {
  ReadBoardFile f;
  f.path = dos_path;
  errno = 0;
  const int got = read_locked(dos_path, kCheckFileLimit, &f.bytes, &f.why);
  f.read = got == 1;
  f.missing = got < 0 && !dos_exists(dos_path);
  if (f.missing) f.why = "no such file";
  return f;
}

std::string board_path(const std::string& stored, std::string* why) {
  std::string out;
  return dos_board_path(stored, &out, why) ? out : std::string();
}

FILE* bytes_stream(const std::string& bytes) {
  // fmemopen refuses a size of 0: an empty file reads as one at its end.
  static char empty = 0;
  if (bytes.empty()) {
    FILE* f = fmemopen(&empty, 1, "rb");
    if (f) std::fgetc(f);
    return f;
  }
  // The stream reads the string's own memory, so bytes must stay alive and unchanged until it is
  // closed.
  return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

FILE* user_file(Board* b) {
  // users_tried allows one attempt only: later calls return the same stream at its current
  // position, or nullptr with the first reason still in users_why.
  if (!b->users_tried && !b->system_dir.empty()) {
    b->users_tried = true;
    b->users_path = b->system_dir + "USER.DAT";
    b->users.reset(open_locked(b->users_path, &b->users_size, &b->users_why));
    if (!b->users && !dos_exists(b->users_path)) b->users_why = "no such file";
  } else if (!b->users_tried) {
    b->users_why = b->system_why;
  }
  return b->users.get();
}

Report run_checks(const std::string& prm_name, const std::function<void(const Check&, double)>& timed) {
  Report report;
  report.on_done = timed;
  Board board;
  board.prm_path = prm_name + ".PRM";
  board.repair_word = prm_name;
  check_board_files(&board, &report);
  // Must come before check_users, whose pass over the user file compares the user.ndx entries left
  // in board here.
  check_indexes(&board, &report);
  check_users(&board, &report);
  check_file_lists(&board, &report);
  check_paths(&board, &report);
  report.finish();
  report.on_done = nullptr;
  return report;
}
