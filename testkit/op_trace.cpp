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

}  // namespace

bool op_trace_available() { return std::system("strace -V >/dev/null 2>&1") == 0; }

RunResult run_traced(const std::string& path, const std::vector<std::string>& args, const RunOptions& options,
                     std::vector<FileOp>* ops) {
  TempDir t;
  const std::string log = t / "trace";
  std::vector<std::string> traced = {"-f", "-y", "-qq", "-o", log, "-e",
                                     "trace=write,pwrite64,fsync,fdatasync,syncfs,rename,renameat,renameat2,"
                                     "unlink,unlinkat,link,linkat",
                                     path};
  traced.insert(traced.end(), args.begin(), args.end());
  // LeakSanitizer cannot run under a tracer: the sanitizer builds trace
  // their runs without it.
  RunOptions under_trace = options;
  under_trace.env["ASAN_OPTIONS"] = "detect_leaks=0";
  RunResult r = run_program("/usr/bin/strace", traced, under_trace);
  char here[4096];
  const std::string cwd = options.cwd.empty() ? std::string(getcwd(here, sizeof here) ? here : ".") : options.cwd;
  const std::string run_cwd = absolute(cwd, here);
  // An fd argument as -y shows it: "3</abs/path>"; a name: "\"name\"".
  static const std::regex fd_call(R"re(^(?:\d+ +)?(write|pwrite64|fsync|fdatasync|syncfs)\(\d+<([^>]*)>.*\) += (\d+))re");
  static const std::regex two_names(
      R"re(^(?:\d+ +)?(rename|renameat2?|link|linkat)\((?:[^,"]*, )?"([^"]*)", (?:[^,"]*, )?"([^"]*)".*\) += 0)re");
  static const std::regex one_name(R"re(^(?:\d+ +)?(unlink|unlinkat)\((?:[^,"]*, )?"([^"]*)".*\) += 0)re");
  std::ifstream in(log);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, fd_call)) {
      const std::string call = m[1];
      if (m[2].str().rfind("/dev/", 0) == 0 || m[2].str().rfind("pipe:", 0) == 0) continue;
      const OpKind kind = call == "syncfs" ? kOpSyncfs : call.find("sync") != std::string::npos ? kOpFsync : kOpWrite;
      ops->push_back({kind, normal(m[2]), ""});
    } else if (std::regex_search(line, m, two_names)) {
      const bool link = m[1].str().rfind("link", 0) == 0;
      ops->push_back({link ? kOpLink : kOpRename, absolute(m[2], run_cwd), absolute(m[3], run_cwd)});
    } else if (std::regex_search(line, m, one_name)) {
      ops->push_back({kOpUnlink, absolute(m[2], run_cwd), ""});
    }
  }
  return r;
}
