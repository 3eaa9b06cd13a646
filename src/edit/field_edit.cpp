// STUB
#include "edit/field_edit.h"
InputHistory temperature_history = {10, 0, nullptr, nullptr};
InputHistory sex_history = {10, 0, nullptr, nullptr};
InputHistory diary_history = {10, 0, nullptr, nullptr};
int16_t edit_field() { return 0; }
int16_t bar_end_for_temperature(const uint8_t*, bool*) { return 153; }
void field_edit_reset() {}
