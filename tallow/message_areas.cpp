#include "tallow/areas.h"

void write_message_areas() {}
