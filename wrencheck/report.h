// What wrencheck prints: a line a check, then the summary line; as text, or
// as JSON Lines (one object a check, then {"summary": ...}).
#pragma once

#include "wrencheck/check.h"

void print_report(const Report& report, bool json);
