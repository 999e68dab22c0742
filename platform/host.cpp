/*
 * Answers questions about the running process through the C library and the system; a time stamp
 * goes from clock_seconds through local_time to classic_time_text.
 */
#include "platform/host.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int64_t clock_seconds() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(epoch, &end, 10);
    // The whole variable has to parse: 12x leaves end on the x, and a number too large for long
    // long sets errno, so both fall through to the real clock.
    if (errno == 0 && end && *end == '\0') return v;
  }
  return int64_t(std::time(nullptr));
}

std::tm local_time(int64_t seconds) {
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string local_zone_name() {
  tzset();
  return daylight ? tzname[1] : tzname[0];
}

std::string classic_time_text(const std::tm& tm) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  // The double modulo keeps both indexes in range even for a negative field: a tm_wday of -1
  // becomes 6, Sat.
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", days[(tm.tm_wday % 7 + 7) % 7],
                months[(tm.tm_mon % 12 + 12) % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                tm.tm_year + 1900);
  return buf;
}

bool stdout_is_char_device() {
  struct stat st;
  return fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode);
}

std::string program_path(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminator, so the string takes its length from n.
  if (n > 0) return std::string(buf, size_t(n));
  if (argv0) {
    if (char* real = realpath(argv0, nullptr)) {
      std::string path = real;
      std::free(real);
      return path;
    }
    return argv0;
  }
  return std::string();
}
