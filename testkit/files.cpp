/*
 * Gives tests a scratch directory and whole-file reads and writes. Failures are treated by what
 * they would spoil: a directory or fixture that cannot be made aborts the process, while clean-up
 * and reading carry on quietly. read_tree() builds on read_file() to turn a directory into a map
 * that can be compared as a whole.
 */
#include "testkit/files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/wren-test-XXXXXX";
  // mkdtemp replaces the X's in templ itself, so the real name can be read from it afterwards.
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void make_dirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, and nothing needs creating.
  if (!parent.empty()) make_dirs(parent.string());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  if (!f) {
    std::fprintf(stderr, "cannot write fixture %s\n", path.c_str());
    std::abort();
  }
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::map<std::string, std::string> read_tree(const std::string& dir) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  // A missing directory gives an empty map; an error while stepping on ends the walk with what was
  // gathered so far.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = std::filesystem::relative(it->path(), dir, ec).string();
    if (it->is_directory(ec))
      tree[rel + "/"] = "";
    else
      tree[rel] = read_file(it->path().string());
  }
  return tree;
}
