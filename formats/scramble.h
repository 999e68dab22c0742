// The board's password scramble.
//
// The current user record keeps `pwd` scrambled: every clear character,
// upper-cased when it is a to z, is raised by k + i (i its position, kept to
// 8 bits), where k is the remainder of `fudate` divided by the board's
// scramble modulus (a signed 32-bit remainder, of which the low 8 bits count).
// At most 14 characters survive: byte 14 of the field is always cleared.
//
// The modulus is a constant of the board's and must match the one the board
// uses when it checks a password. kScrambleModulusDefault is assumed; the
// environment variable WREN_SCRAMBLE_MODULUS (1 to 127) overrides it.
#pragma once

#include <cstdint>

constexpr int kScrambleModulusDefault = 127;
constexpr int kScrambleModulusMax = 127;  // the board keeps it in 7 bits
constexpr const char* kScrambleModulusVariable = "WREN_SCRAMBLE_MODULUS";

// Bytes of `pwd` the scramble covers; the last of them becomes 0.
constexpr int kScrambleLength = 15;

// Cause of a -1 from scramble_modulus_setting.
enum ScrambleStatus : int {
  kScrambleOk = 0,
  kScrambleBadModulus = 1,  // WREN_SCRAMBLE_MODULUS is not a number from 1 to 127
};
extern int scramble_status;

// The modulus in force: WREN_SCRAMBLE_MODULUS when set, else the default.
// 1 with *modulus set, or -1 with scramble_status kScrambleBadModulus.
int scramble_modulus_setting(int* modulus);

// Scrambles the clear password in the 16-byte `pwd` field in place, with the
// record's fudate. Bytes after the clear password's terminator stay as they
// were (save byte 14).
void scramble_password(uint8_t* pwd, int32_t fudate, int modulus);
