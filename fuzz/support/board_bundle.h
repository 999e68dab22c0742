// The board directories of the whole program targets: the file names a
// bundle's slots stand for (paths under the board root, which is drive C:).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// TALLOW: C:\BBS.PRM and what it names in the sample layout.
inline constexpr const char* kTallowBoard[] = {
    "BBS.PRM",         "SYS/SysFile.Dat",  "SYS/SysMsg.Dat",   "SYS/NAME.FDX",
    "SYS/NAME.MDX",    "LANG/ENGLISH.MNU", "LANG/FRENCH.MNU",  "NET/Echo.Ctl",
    "SYS/Areas.BBS",   "SYS/CHARSET.DAT",  "SYS/SYSTEM00.DAT", "SYS/SYSTEM01.DAT",
    "ENGLISH.MNU",     "SYS/SYSTEM02.DAT",
};

// DELVE: C:\BBS.PRM (WREN), the file database, NUMBER.FDX, SysFile.Dat and
// the lists already in two area directories.
inline constexpr const char* kDelveBoard[] = {
    "BBS.PRM",         "SYS/filesbbs.adx", "SYS/filesbbs.dat", "SYS/NUMBER.FDX",
    "SYS/SysFile.Dat", "FILES/A1/FILES.BBS", "FILES/A2/FILES.BBS", "FILES/A1/FILES.BAK",
};

// MARKSEED: the user file, SysMsg.Dat, and LREAD.DAT in two area directories.
inline constexpr const char* kMarkseedBoard[] = {
    "SYS/USER.DAT", "SYS/SysMsg.Dat", "MSGS/M1/LREAD.DAT", "MSGS/M2/LREAD.DAT",
};

// wrencheck: C:\BBS.PRM and every file the check reads in that layout.
inline constexpr const char* kWrencheckBoard[] = {
    "BBS.PRM",          "SYS/SysFile.Dat",   "SYS/SysMsg.Dat",     "SYS/filesbbs.adx",
    "SYS/filesbbs.dat", "SYS/NAME.FDX",      "SYS/NUMBER.FDX",     "SYS/NAME.MDX",
    "SYS/user.ndx",     "SYS/USER.DAT",      "LANG/ENGLISH.MNU",   "MSGS/M1/LREAD.DAT",
    "FILES/A1/FILES.BBS", "SYS/SYSTEM01.DAT",
};

template <size_t N>
constexpr size_t board_slots(const char* const (&)[N]) { return N; }

// Lays out the bundle's files under `root` (cleared first); the directories
// of every slot exist afterwards, holding a file or not.
void lay_out_board(const std::string& root, const char* const* names, size_t slots, const uint8_t* data,
                   size_t size);

}  // namespace fuzz
