#include "tallow/areas.h"

void write_file_areas() {}
