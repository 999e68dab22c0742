// The FILE AREAS and MESSAGE AREAS sections, from the run's parameter
// record, name index (the open NAME.FDX or NAME.MDX, null when none) and
// full-listing flag. The area files are opened under the system path as the
// LANGUAGE section left it. 1, or -1 when an area file could not be read to
// its end (area_file_unreadable has reported it): the run ends there.
#pragma once

#include "tallow/context.h"

int write_file_areas(const TallowContext& ctx, LanguageNamesCapitalised);
int write_message_areas(const TallowContext& ctx, LanguageNamesCapitalised);
