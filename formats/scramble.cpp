#include "formats/scramble.h"

#include <cstdlib>

int scramble_status = kScrambleOk;

int scramble_modulus_setting(int* modulus) {
  const char* text = std::getenv(kScrambleModulusVariable);
  if (!text) {
    *modulus = kScrambleModulusDefault;
    scramble_status = kScrambleOk;
    return 1;
  }
  // Plain decimal digits only: no sign, no blanks, no trailing text.
  int value = 0;
  bool digits = *text != '\0';
  for (const char* p = text; *p && digits; ++p) {
    if (*p < '0' || *p > '9' || value > kScrambleModulusMax) digits = false;
    else value = value * 10 + (*p - '0');
  }
  if (!digits || value < 1 || value > kScrambleModulusMax) {
    scramble_status = kScrambleBadModulus;
    return -1;
  }
  *modulus = value;
  scramble_status = kScrambleOk;
  return 1;
}

void scramble_password(uint8_t* pwd, int32_t fudate, int modulus) {
  // C++ division truncates toward zero, so a negative stamp gives a
  // negative remainder; only its low 8 bits are added.
  uint8_t k = uint8_t(fudate % modulus);
  for (int i = 0; i < kScrambleLength && pwd[i] != 0; ++i) {
    uint8_t c = pwd[i];
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    pwd[i] = uint8_t(c + k + i);
  }
  pwd[kScrambleLength - 1] = 0;
}
