// RETURN on a cell: the edit of that day's field and what follows from it.
#pragma once

#include <cstdint>

#include "edit/history.h"

constexpr uint16_t FIELD_HISTORY_CAPACITY = 10;

// One input history per column; field_edit_reset frees their entries and
// puts them back as constructed here.
struct FieldHistories {
    InputHistory temperature{FIELD_HISTORY_CAPACITY, 0, nullptr, nullptr};
    InputHistory sex{FIELD_HISTORY_CAPACITY, 0, nullptr, nullptr};
    InputHistory diary{FIELD_HISTORY_CAPACITY, 0, nullptr, nullptr};
    bool operator==(const FieldHistories&) const = default;
};
extern FieldHistories field_histories;

int16_t edit_field();
void field_edit_reset();
