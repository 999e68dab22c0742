// The FILE AREAS and MESSAGE AREAS sections.
#pragma once

void write_file_areas();
void write_message_areas();
