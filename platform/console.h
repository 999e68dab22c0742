// The console is not the work: a program whose standard output is closed or
// broken (`prog | head -1`) still finishes writing its files, and reports
// the lost console in its exit status instead of dying of SIGPIPE.
#pragma once

#include "common/info_request.h"

// Call first in main: a write to a broken pipe then fails with EPIPE
// instead of ending the process, and a standard stream that was closed is
// opened on /dev/null (standard output then counts as lost), so that no
// file the program opens takes its number.
void console_keep_going();

// Standard output into a file or a pipe goes out 64 KiB at a time, where
// a listing of many lines would otherwise cost a write each; a terminal
// keeps its line buffering, so the sysop sees the run go on. Call before
// the first output. The buffer is the process's one, for its stdout.
void console_buffer_output();

// Flushes standard output and tells whether any of it was lost (a write
// failed, or the flush does). Call once the work is done.
bool console_lost();

// console_lost for a program's last word: false, or true after saying
// "program: standard output: REASON" on standard error.
bool console_lost_said(const char* program);

// Answers a --help (`usage` writes it) or --version request ("program
// (wrenutil) VERSION") on standard output: the exit status, 0 or
// `lost_status` when standard output was lost; -1 for a run.
int console_answer(InfoRequest request, const char* program, void (*usage)(), int lost_status);
