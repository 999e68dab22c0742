#include "testkit/op_trace.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "testkit/files.h"

namespace {

// "a/./b/../c" -> "a/c", for names strace shows as the program gave them.
std::string normal(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string absolute(const std::string& name, const std::string& cwd) {
  return normal(!name.empty() && name[0] == '/' ? name : cwd + "/" + name);
}

// The program run under strace, tracing `calls` (every thread), with each
// fd shown with its path; the trace's lines go to *lines.
RunResult run_strace(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                     const std::string& calls, std::vector<std::string>* lines) {
  TempDir t;
  const std::string log = t / "trace";
  std::vector<std::string> traced = {"-f", "-y", "-qq", "-o", log, "-e", "trace=" + calls, path};
  traced.insert(traced.end(), args.begin(), args.end());
  // LeakSanitizer cannot run under a tracer: the sanitizer builds trace
  // their runs without it.
  RunOptions under_trace = options;
  under_trace.env["ASAN_OPTIONS"] = "detect_leaks=0";
  RunResult r = run_program("/usr/bin/strace", traced, under_trace);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines->push_back(line);
  return r;
}

}  // namespace

bool op_trace_available() { return std::system("strace -V >/dev/null 2>&1") == 0; }

RunResult run_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                     std::vector<FileOp>* ops) {
  std::vector<std::string> lines;
  RunResult r = run_strace(path, args, options,
                           "write,pwrite64,fsync,fdatasync,syncfs,rename,renameat,renameat2,"
                           "unlink,unlinkat,link,linkat",
                           &lines);
  char here[4096];
  const std::string cwd = options.cwd.empty() ? std::string(getcwd(here, sizeof here) ? here : ".") : options.cwd;
  const std::string run_cwd = absolute(cwd, here);
  // An fd argument as -y shows it: "3</abs/path>"; a name: "\"name\"",
  // from the directory of the fd before it when there is one.
  static const std::regex fd_call(R"re(^(?:\d+ +)?(write|pwrite64|fsync|fdatasync|syncfs)\(\d+<([^>]*)>.*\) += (\d+))re");
  static const std::regex two_names(
      R"re(^(?:\d+ +)?(rename|renameat2?|link|linkat)\((?:(?:\d+<([^>]*)>|[^,"]*), )?"([^"]*)", (?:(?:\d+<([^>]*)>|[^,"]*), )?"([^"]*)".*\) += 0)re");
  static const std::regex one_name(R"re(^(?:\d+ +)?(unlink|unlinkat)\((?:(?:\d+<([^>]*)>|[^,"]*), )?"([^"]*)".*\) += 0)re");
  const auto name = [&run_cwd](const std::string& dir, const std::string& given) {
    return dir.empty() || given.rfind('/', 0) == 0 ? absolute(given, run_cwd) : normal(dir + "/" + given);
  };
  std::smatch m;
  for (const std::string& line : lines) {
    if (std::regex_search(line, m, fd_call)) {
      const std::string call = m[1];
      if (m[2].str().rfind("/dev/", 0) == 0 || m[2].str().rfind("pipe:", 0) == 0) continue;
      const OpKind kind = call == "syncfs" ? kOpSyncfs : call.find("sync") != std::string::npos ? kOpFsync : kOpWrite;
      ops->push_back({kind, normal(m[2]), ""});
    } else if (std::regex_search(line, m, two_names)) {
      const bool link = m[1].str().rfind("link", 0) == 0;
      ops->push_back({link ? kOpLink : kOpRename, name(m[2], m[3]), name(m[4], m[5])});
    } else if (std::regex_search(line, m, one_name)) {
      ops->push_back({kOpUnlink, name(m[2], m[3]), ""});
    }
  }
  return r;
}

namespace {

// Runs the program under strace for `calls` and adds up, by file, what
// each line `call` matches tells: the number in its second group, or 1
// for a call that tells none; the file's path is its first group.
RunResult run_tallied(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                      const char* calls, const std::regex& call, std::map<std::string, uint64_t>* tally) {
  std::vector<std::string> lines;
  RunResult r = run_strace(path, args, options, calls, &lines);
  std::smatch m;
  for (const std::string& line : lines)
    if (std::regex_search(line, m, call)) (*tally)[normal(m[1])] += m.size() > 2 ? std::stoull(m[2]) : 1;
  return r;
}

}  // namespace

RunResult run_read_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                          std::map<std::string, uint64_t>* bytes_read) {
  static const std::regex read_call(R"re(^(?:\d+ +)?(?:read|pread64|readv|preadv2?)\(\d+<([^>]*)>.*\) += (\d+)$)re");
  return run_tallied(path, args, options, "read,pread64,readv,preadv,preadv2", read_call, bytes_read);
}

RunResult run_seek_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                          std::map<std::string, uint64_t>* seeks) {
  static const std::regex seek_call(R"re(^(?:\d+ +)?lseek\(\d+<([^>]*)>.*\) += \d+$)re");
  return run_tallied(path, args, options, "lseek", seek_call, seeks);
}
