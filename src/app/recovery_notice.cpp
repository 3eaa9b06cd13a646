// What the diary says about the month's recovery file of unsaved edits
// when it is not simply there or missing, in the help panel's rows:
//
//     row 25   未保存の入力のファイルが壊れています．別の名前で残しました．
//              (at the month's start, or after an edit that could not be
//              kept; it stands until the next key, as a failed step's report)
//
// and, while the question about an earlier run's edits is asked and the
// month file changed since they were kept:
//
//     row 23   ファイルが他で変更されています．入力した日だけを復元します．
//     row 25   他で変更された日：5,12-13
#include <cstdio>

#include "app/diary.h"
#include "app/month_file_state.h"
#include "pc98/console.h"

namespace {

constexpr int16_t notice_row = 25;
constexpr int16_t note_row = 23;

// clang-format off
constexpr const char* notice_texts[] = {
    "",
    "\x96\xa2\x95\xdb\x91\xb6\x82\xcc\x93\xfc\x97\xcd\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "D\x95\xca\x82\xcc\x96\xbc\x91O\x82\xc5\x8e" "c\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "D",  // 未保存の入力のファイルが壊れています．別の名前で残しました．
    "\x96\xa2\x95\xdb\x91\xb6\x82\xcc\x93\xfc\x97\xcd\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xcd\x91\xbc\x82\xcc\x83\x86\x81[\x83U\x81[\x82\xcc\x82\xe0\x82\xcc\x82\xc5\x82\xb7\x81" "D\x95\xca\x82\xcc\x96\xbc\x91O\x82\xc9\x8e" "c\x82\xb5\x82\xdc\x82\xb7\x81" "D",  // 未保存の入力のファイルは他のユーザーのものです．別の名前に残します．
    "\x96\xa2\x95\xdb\x91\xb6\x82\xcc\x93\xfc\x97\xcd\x82\xcc\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81" "D\x95\xca\x82\xcc\x96\xbc\x91O\x82\xc9\x8e" "c\x82\xb5\x82\xdc\x82\xb7\x81" "D",  // 未保存の入力のファイルが使えません．別の名前に残します．
    "\x96\xa2\x95\xdb\x91\xb6\x82\xcc\x93\xfc\x97\xcd\x82\xf0\x8e" "c\x82\xb9\x82\xdc\x82\xb9\x82\xf1\x81" "D\x96Y\x82\xea\x82\xb8\x82\xc9\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "D",  // 未保存の入力を残せません．忘れずに保存してください．
};
static_assert(sizeof notice_texts / sizeof notice_texts[0] == NOTICE_CANNOT_KEEP + 1);

constexpr const char* changed_elsewhere_note =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x91\xbc\x82\xc5\x95\xcf\x8dX\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "D\x93\xfc\x97\xcd\x82\xb5\x82\xbd\x93\xfa\x82\xbe\x82\xaf\x82\xf0\x95\x9c\x8c\xb3\x82\xb5\x82\xdc\x82\xb7\x81" "D";  // ファイルが他で変更されています．入力した日だけを復元します．
constexpr const char* changed_days_label =
    "\x91\xbc\x82\xc5\x95\xcf\x8dX\x82\xb3\x82\xea\x82\xbd\x93\xfa\x81" "F";  // 他で変更された日：
// clang-format on

}  // namespace

void report_recovery_notice(int16_t notice)
{
    if (notice > month_file.pending_notice) month_file.pending_notice = notice;
}

void show_recovery_notice()
{
    if (month_file.pending_notice == NOTICE_NONE) return;
    console_move(4, notice_row);
    console_write(notice_texts[month_file.pending_notice]);
    month_file.pending_notice = NOTICE_NONE;
    diary.notice_shown = true;
}

void format_day_list(uint32_t days, char* out, size_t size)
{
    size_t used = 0;
    out[0] = '\0';
    for (int day = 1; day <= MONTH_RECORDS; day++) {
        if (!(days >> (day - 1) & 1)) continue;
        int last = day;
        while (last < MONTH_RECORDS && (days >> last & 1)) last++;
        const char* comma = used ? "," : "";
        int n = last == day ? std::snprintf(out + used, size - used, "%s%d", comma, day)
                            : std::snprintf(out + used, size - used, "%s%d-%d", comma, day, last);
        if (n < 0 || static_cast<size_t>(n) >= size - used) return;
        used += static_cast<size_t>(n);
        day = last;
    }
}

void show_changed_days_note(uint32_t days)
{
    if (days == 0) return;
    char list[DAY_LIST_SIZE];
    format_day_list(days, list, sizeof list);
    console_move(4, note_row);
    console_write(changed_elsewhere_note);
    console_move(4, notice_row);
    console_write(changed_days_label);
    console_write(list);
}
