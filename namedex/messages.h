// What NAMEDEX says on standard error: after each failure it reports on
// standard output, one line naming the file that failed, as a host path,
// and why.
#pragma once

#include <string>

struct ReplaceFile;

// "namedex: PATH: REASON" on standard error. Standard output is flushed
// first, so that on one terminal the two streams keep their order.
void say_failure(const std::string& host_path, const std::string& reason);

// Why an open failed: "in use by another program" for a lock held
// elsewhere (EWOULDBLOCK), else the system's text.
std::string open_reason(int error);

// Why a call of the index library failed: the system's text for `error`
// (errno as the failed call left it) when there is one, else the library's
// own text for the cause it recorded.
std::string library_reason(int error);

// The file a failed replacement stopped at, as a host path: its temporary
// file once that was being made, else the final file; and why.
std::string replace_failed_path(const ReplaceFile& r);
std::string replace_failed_reason(const ReplaceFile& r);
