// The FILE AREAS and MESSAGE AREAS sections. Both read the parameter
// record, name_index (the open NAME.FDX or NAME.MDX, null when none) and
// the full-listing flag.
#pragma once

void write_file_areas();
void write_message_areas();
