// RETURN on a cell: the edit of that day's field and what follows from it.
#pragma once

#include <cstdint>

#include "edit/history.h"

extern InputHistory temperature_history;
extern InputHistory sex_history;
extern InputHistory diary_history;

int16_t edit_field();
void field_edit_reset();
