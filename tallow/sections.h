// The five fixed sections of the control text, written from the parameter
// record in this order.
#pragma once

void write_system_sections();   // SYSTEM, LANGUAGE and EQUIPMENT
void write_matrix_section();    // MATRIX AND ECHOMAIL
void write_session_section();   // SESSION
