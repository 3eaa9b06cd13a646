// RETURN on a cell: the edit of that day's field and what follows from it.
#pragma once

#include <cstdint>

#include "edit/history.h"

extern InputHistory temperature_history;
extern InputHistory sex_history;
extern InputHistory diary_history;

int16_t edit_field();
// bar_end for a temperature text: 153..293, 153 outside 35.5..37.5 (then
// *out_of_range is set). Reads no further than the field's 6 bytes, so a
// damaged record without its terminator is safe.
int16_t bar_end_for_temperature(const uint8_t* text, bool* out_of_range);
void field_edit_reset();
