/*
 * Turns a finished Report into output: each check becomes a text line or a JSON object, in report
 * order, and a summary closes the listing on standard output. print_report drives it and tallies
 * states and faults as it goes, so one walk over the checks feeds both the lines and the totals.
 * Checks that could not be done are then repeated on standard error.
 */
#include "wrencheck/report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/dos_path.h"

namespace {

const char* state_word(CheckState s) {
  return s == kCheckOk ? "ok" : s == kCheckFaulty ? "faults" : "not checked";
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : "; ") + t;
  return out;
}

// "N faults: F1; F2; and M more; repair: R" (empty for none).
std::string fault_text(const Check& c) {
  if (c.fault_count == 0) return "";
  const std::string at_least = c.count_exact ? "" : "at least ";
  std::string text = at_least + std::to_string(c.fault_count) +
                     (c.fault_count == 1 ? " fault: " : " faults: ") + joined(c.faults);
  // fault_count goes on rising after faults stops growing: 7 counted with 5 kept ends in "; and 2
  // more", or "at least 2 more" when the count is a lower bound.
  if (c.fault_count > c.faults.size())
    text += "; and " + at_least + std::to_string(c.fault_count - c.faults.size()) + " more";
  if (!c.repairs.empty()) text += "; repair: " + joined(c.repairs);
  return text;
}

void print_text(const Check& c) {
  std::string line = c.name + (c.file.empty() ? "" : " " + c.file) + ": ";
  // A check given up part way may still have found faults, so they follow the reason instead of
  // being lost.
  if (c.state == kCheckNotDone) {
    line += "not checked: " + c.why;
    if (c.fault_count > 0) line += "; " + fault_text(c);
  } else if (c.state == kCheckOk) {
    line += "ok" + (c.detail.empty() ? "" : " (" + c.detail + ")");
  } else {
    line += fault_text(c);
  }
  std::printf("%s\n", line.c_str());
}

void print_json(const nlohmann::ordered_json& j) {
  // Board texts are CP437 bytes: what is not UTF-8 shows as U+FFFD.
  std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

}  // namespace

// Every check not done, on standard error too: the file as a host path, or
// the check's name, and why.
void say_not_done(const Report& report) {
  std::fflush(stdout);  // keeps the order of the two streams on one terminal
  for (const Check& c : report.checks)
    if (c.state == kCheckNotDone) {
      // A check without a file, or whose path yields no host path, goes by its check name.
      const std::string host = c.file.empty() ? "" : dos_host_path(c.file);
      std::fprintf(stderr, "wrencheck: %s: %s\n", (host.empty() ? c.name : host).c_str(), c.why.c_str());
    }
}

void print_report(const Report& report, bool json) {
  size_t ok = 0, faulty = 0, not_done = 0, faults = 0;
  for (const Check& c : report.checks) {
    (c.state == kCheckOk ? ok : c.state == kCheckFaulty ? faulty : not_done)++;
    // Faults of a check that ended not checked count too, so this total can be above 0 while no
    // check is tallied as faulty.
    faults += c.fault_count;
    if (!json) {
      print_text(c);
      continue;
    }
    nlohmann::ordered_json j;
    j["check"] = c.name;
    j["file"] = c.file;
    j["status"] = state_word(c.state);
    if (c.state == kCheckNotDone) j["why"] = c.why;
    j["detail"] = c.detail;
    j["faults"] = c.fault_count;
    // Written only when the count is a lower bound; its absence means an exact count.
    if (!c.count_exact) j["at_least"] = true;
    j["shown"] = c.faults;
    j["repair"] = c.repairs;
    print_json(j);
  }
  if (json) {
    nlohmann::ordered_json j;
    j["summary"] = {{"checks", report.checks.size()}, {"ok", ok},           {"faulty", faulty},
                    {"not_checked", not_done},        {"faults", faults},   {"status", report.status()}};
    print_json(j);
  } else {
    std::printf("wrencheck: %zu check%s: %zu ok, %zu with faults (%zu fault%s), %zu not checked\n",
                report.checks.size(), report.checks.size() == 1 ? "" : "s", ok, faulty, faults,
                faults == 1 ? "" : "s", not_done);
  }
  say_not_done(report);
}
