// The five fixed sections of the control text, written from the parameter
// record in this order.
#pragma once

#include "tallow/context.h"

// SYSTEM, LANGUAGE and EQUIPMENT. The LANGUAGE section capitalises LANGDIR
// (or the system path) and the language names in the record, in place.
LanguageNamesCapitalised write_system_sections(TallowContext& ctx);
// MATRIX AND ECHOMAIL
void write_matrix_section(const TallowContext& ctx);
// SESSION; capitalises the file names it shows in the record, in place.
void write_session_section(TallowContext& ctx);
