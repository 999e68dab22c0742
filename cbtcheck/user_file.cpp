/*
 * Recognises the user file by name first, then by device and inode, and works out which record
 * bytes may hold a password. The name tests need no existing file; the identity test also catches
 * a hard link under another name.
 */
#include "cbtcheck/user_file.h"

#include <sys/stat.h>

#include <cstdlib>

#include "formats/user_record.h"
#include "platform/dos_path.h"

namespace {

std::string lower_base(const std::string& path) {
  std::string base = path.substr(dos_dir_part(path).size());
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return base;
}

bool user_file_name(const std::string& path) {
  const std::string base = lower_base(path);
  return base == "user.dat" || base == "user.old";
}

// The host path with every symlink followed; "" when it cannot be resolved.
std::string resolved(const std::string& host) {
  char* real = host.empty() ? nullptr : ::realpath(host.c_str(), nullptr);
  const std::string out = real ? real : "";
  std::free(real);
  return out;
}

}  // namespace

bool is_user_file(const std::string& path, int fd) {
  const std::string host = dos_host_path(path), real = resolved(host);
  if (user_file_name(path) || (!real.empty() && user_file_name(real))) return true;
  struct stat held {};
  // The open descriptor is preferred, since the path may name a different file by now.
  if ((fd >= 0 ? ::fstat(fd, &held) : ::stat(host.c_str(), &held)) != 0) return false;
  for (const std::string& dir : {dos_dir_part(path), dos_dir_part(real)})
    for (const char* name : {"USER.DAT", "USER.OLD"}) {
      const std::string user = dos_host_path(dir + name);
      struct stat st {};
      if (!user.empty() && ::stat(user.c_str(), &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino)
        return true;
    }
  return false;
}

ByteRanges usr_password_places(uint64_t file_size) {
  ByteRanges places = {{kUsrPwd, kUsrPwd + kUsrPwdSize}};
  // Were records 100 bytes with the password at [80, 96), a leftover of 15 would give from 95 and
  // to 111, hence the extra ranges [95, 100) and [0, 11). With no leftover, from equals kUsrPwd
  // and the first range is enough.
  const size_t from = size_t((file_size % kUsrSize + kUsrPwd) % kUsrSize), to = from + kUsrPwdSize;
  if (from != kUsrPwd) places.push_back({from, to < kUsrSize ? to : kUsrSize});
  if (to > kUsrSize) places.push_back({0, to - kUsrSize});
  return places;
}

bool ranges_touch(const ByteRanges& ranges, size_t from, size_t to) {
  // Both ends are exclusive, so ranges that merely meet do not touch.
  for (const auto& r : ranges)
    if (from < r.second && r.first < to) return true;
  return false;
}
