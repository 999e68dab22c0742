// The status line after a failed library call.
#include <cstdio>

#include "CBT/cbt_internal.h"

int16_t cbfcncode = 0;
int16_t cbconcode = 0;
int16_t cberrcode = 0;
int cboserr = 0;

void cbprterr() {
  std::printf("context: %s, function: %s\n%s\n", cbconmsg(cbconcode), cbfcnmsg(cbfcncode),
              cberrmsg(cberrcode));
}
