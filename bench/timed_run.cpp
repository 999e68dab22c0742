/*
 * Wraps a command in /usr/bin/time: wall time comes from a steady clock around the whole call,
 * peak memory from a report file in the working directory, which is read and then removed. The
 * resulting seconds are reduced to medians, either directly or as per-round ratios.
 */
#include "bench/timed_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "testkit/files.h"

TimedRun timed_run(const std::vector<std::string>& command, RunOptions options) {
  const std::string peak_file = options.cwd + "/peak.txt";
  std::vector<std::string> args = {"-f", "%M", "-o", peak_file};
  args.insert(args.end(), command.begin(), command.end());
  options.stdout_to_dev_null = true;
  auto t0 = std::chrono::steady_clock::now();
  RunResult r = run_program("/usr/bin/time", args, options);
  TimedRun t;
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.status = r.status;
  t.err = r.err;
  // time reports a non-zero exit on a line of its own before the figure.
  std::string report = read_file(peak_file);
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    // A line starting with a letter is passed over; if no line starts with a digit, the peak stays
    // 0.
    if (report[at] >= '0' && report[at] <= '9') t.peak_kib = std::strtol(report.c_str() + at, nullptr, 10);
    at = end + 1;
  }
  std::remove(peak_file.c_str());
  return t;
}

double median(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  std::sort(seconds.begin(), seconds.end());
  const size_t n = seconds.size();
  // An even count averages the middle two: 1, 2, 4, 10 gives 3.
  return n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

double paired_ratio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return median(r);
}
