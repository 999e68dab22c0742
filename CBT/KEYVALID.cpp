// The longest key a node of the pool's buffers can hold.
#include "CBT/cbt_internal.h"

int B_is_key_valid(int len) {
  return int(uint16_t(len)) <= B_bufsize - KEY_OVERHEAD ? 1 : 0;
}
