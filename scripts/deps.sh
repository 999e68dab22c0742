# shellcheck shell=bash
# The tools the scripts need, installed with apt-get (Debian) when missing.
# Sourced by scripts/main-job.sh, scripts/test.sh, scripts/fuzz.sh and the
# other scripts; each calls what it needs:
#   need_build_tools   cmake, a C and C++ compiler, make, gzip, nlohmann-json,
#                      pkg-config and inih:
#                      the programs
#   need_fuzz_tools    clang with libFuzzer and the sanitizer runtimes
#   need_package_tools the build tools, dpkg-dev and file: the Debian package
#   need_test_tools    all of the above, GoogleTest, lintian, groff, dpkg-dev,
#                      file, strace, jq
# A function returns 1 after saying on standard error what is missing and
# why it could not be installed (not root, no apt-get, apt-get failed).

wren_missing=()
wren_apt_updated=0

# wants_command COMMAND PACKAGE: PACKAGE is needed when COMMAND is not on PATH.
wants_command() {
  command -v "$1" >/dev/null 2>&1 || wren_missing+=("$2")
}

# wants_package PACKAGE: for libraries and headers, which no command shows.
wants_package() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ] || wren_missing+=("$1")
}

# Installs what the wants_ calls above found missing (apt-get update once
# per run first), or says what is missing and returns 1.
install_missing() {
  local what="${wren_missing[*]}"
  wren_missing=()
  [ -n "$what" ] || return 0
  if [ "$EUID" -ne 0 ]; then
    echo "missing: $what; install as root with: apt-get install $what" >&2
    return 1
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "missing: $what; no apt-get here to install them with" >&2
    return 1
  fi
  echo "installing: $what" >&2
  # shellcheck disable=SC2086  # one word per package
  # What apt-get prints goes to standard error: a script's standard output
  # is its own (main-job.sh > BBS.CTL).
  if { [ "$wren_apt_updated" = 1 ] || apt-get update -qq >&2; } && wren_apt_updated=1 &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $what >&2; then
    return 0
  fi
  echo "missing: $what; apt-get could not install them (no network or no such package?)" >&2
  return 1
}

# The tools of each job; need_* installs them in one apt-get call.
wants_build_tools() {
  wants_command cmake cmake
  wants_command gcc gcc
  wants_command g++ g++
  wants_command make make
  wants_command gzip gzip
  wants_package nlohmann-json3-dev  # wrendump's JSON
  wants_command pkg-config pkg-config
  wants_package libinih-dev  # the settings file's parser
}

wants_fuzz_tools() {
  wants_command clang++ clang
  wants_package libclang-rt-dev
}

wants_test_tools() {
  wants_build_tools
  wants_fuzz_tools
  wants_package libgtest-dev
  wants_package libgmock-dev
  wants_command lintian lintian
  wants_command groff groff-base
  wants_command dpkg-deb dpkg
  wants_command dpkg-shlibdeps dpkg-dev
  wants_command file file  # cpack runs it in the package test
  wants_command strace strace  # the order of a run's syncs and renames
  wants_command jq jq  # the manual pages' EXAMPLES read wrendump's output with it
}

# What cpack's Debian package needs besides the build: dpkg-shlibdeps and
# file(1), which it runs on the programs.
wants_package_tools() {
  wants_build_tools
  wants_command dpkg-shlibdeps dpkg-dev
  wants_command file file
}

need_build_tools() { wants_build_tools; install_missing; }
need_package_tools() { wants_package_tools; install_missing; }
need_fuzz_tools() { wants_fuzz_tools; install_missing; }
need_test_tools() { wants_test_tools; install_missing; }
