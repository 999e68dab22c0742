// Scratch directories and whole-file helpers for tests.
#pragma once

#include <map>
#include <string>

// A fresh directory under $TMPDIR, removed with everything in it on scope exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes bytes to a host path, creating parent directories; aborts the test
// binary on failure (fixtures that cannot be laid out make every result moot).
void write_file(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read (use file_exists to tell).
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);
// Everything below a host directory: each regular file's path relative to
// it with its bytes, each directory's path with a trailing '/' and no bytes.
std::map<std::string, std::string> read_tree(const std::string& dir);
