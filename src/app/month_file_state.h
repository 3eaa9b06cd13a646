// What the diary keeps about the open month's files beside its records
// (screen/diary_state.h). release_month_file puts it back as constructed here.
#pragma once

#include <cstdint>
#include <memory>

#include "app/diary.h"
#include "month/month_store.h"

struct MonthFileState {
    std::unique_ptr<MonthStore> store;  // the open month: its file, lock and recovery file
    // The records as an edit found them: an edit that changed nothing writes
    // no recovery file.
    DayRecord records_before_edit[MONTH_RECORDS] = {};
    bool recovery_failure_reported = false;  // said once until a write succeeds again
    int16_t pending_notice = NOTICE_NONE;    // the recovery notice waiting for row 25
    bool operator==(const MonthFileState&) const = default;
};
extern MonthFileState month_file;
