// The suite's settings file: the drive mappings and the board's WREN value,
// for runs that have no such environment (a timer, cron), as mtools keeps
// its drive letters in a file.
//
//   [drives]
//   C = /srv/board        ; WREN_DRIVE_C
//   D = /srv/cdrom
//   [board]
//   WREN = C:\BBS          ; the parameter file the programs find
//   [namedex]
//   Memory = 256M          ; WREN_NAMEDEX_MEMORY: most memory for index blocks
//   [nightly]
//   SYSTEM = /srv/board/SYS  ; wrenutil-nightly's: WREN_NIGHTLY_SYSTEM
//   LOG = /var/log/wrenutil  ; and WREN_NIGHTLY_LOG
//
// Read from /etc/wrenutil.conf, then $XDG_CONFIG_HOME/wrenutil/wrenutil.conf
// (~/.config/... without it); a later file wins over an earlier one, and the
// environment over both: a variable already set is left as it is. When
// WREN_CONFIG names a file, that file alone is read. A file that others may
// write is refused (it could map a drive anywhere), and so is a line that is
// not one of the above.
#pragma once

#include <cstdint>
#include <string>

// Reads the settings files and sets what they give in the environment.
// 1; or -1 with *error "FILE:LINE: what is wrong" (or "FILE: why" for a file
// that cannot be read or is refused), having set nothing.
int config_load(std::string* error);

// config_load for a program's run, first thing in main: nothing is read
// for a run that only answers --help or --version. 1; or -1 after saying
// "program: FILE:LINE: what" on standard error.
int config_for_run(int argc, char** argv, const char* program);

// An amount of memory as a setting gives it: a whole number of MiB, or of
// KiB, MiB or GiB with the suffix K, M or G ("512K", "256M", "1G"), from
// kMemoryMinKib up to kMemoryMaxKib. 1 with *kib; -1 when the text is no
// such amount, *why then saying what it should be.
constexpr uint64_t kMemoryMinKib = 4;
constexpr uint64_t kMemoryMaxKib = uint64_t(64) << 20;  // 64 GiB
int config_memory_kib(const std::string& text, uint64_t* kib, std::string* why);
