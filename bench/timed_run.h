// One timed run of a command for the benchmarks: wall time measured here,
// peak memory as /usr/bin/time reports it for the command itself (a child
// forked from a large benchmark process would count the parent's pages).
#pragma once

#include <string>
#include <vector>

#include "testkit/run.h"

struct TimedRun {
  int status = -1;
  double seconds = 0;
  long peak_kib = 0;
  std::string err;  // the command's standard error
};

// Runs `command` (its path first) with `options` (working directory,
// environment, standard input); its standard output goes to /dev/null.
// `options.cwd` must be set: time's report is written there.
TimedRun timed_run(const std::vector<std::string>& command, RunOptions options);

// The median of the times of the rounds; 0 when there are none.
double median(std::vector<double> seconds);
// The median over the rounds of a[i] / b[i], a program's time divided by its
// reference's in the same round (a round whose reference took no time left
// out).
double paired_ratio(const std::vector<double>& a, const std::vector<double>& b);
