// The day table on text rows 5..19: one row per day, written through the
// console over the frame.
//
//   column  1         10  11    16  17 19  20 .. 37   38 .......... 77
//           " yy mm dd"  " " temp  " " SEX  (graph)    diary text
//
// Records come from a file that may be damaged, so a row is built only from
// what lies inside the record and never reaches past its own cells: each
// date number shows two digits (a year from 2000 on its last two) and a
// month, day or year no record can hold shows as "**"; a text shows no more
// bytes than the editor lets its field hold (5, 2 and 40), with or without
// its zero; bytes that would move the console cursor or join the next
// field's first byte are shown as blanks. Nothing of a row ever shifts.

#include "machine/jis.h"
#include "pc98/console.h"
#include "pc98/text_screen.h"
#include "screen/diary_state.h"
#include "screen/screen.h"

namespace {

struct DateNumber {
    char digits[3];
};

// Two digits of a date number, or "**" outside first..last.
DateNumber date_number(int value, int first, int last)
{
    if (value < first || value > last) return DateNumber{'*', '*', 0};
    return DateNumber{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10),
                      0};
}

struct FieldText {
    char bytes[64];
};

// The text of a field of size bytes, as the console may be given it: at most
// the size less its terminator's byte.
template <size_t size> FieldText field_text(const uint8_t (&field)[size])
{
    static_assert(size < sizeof(FieldText::bytes));
    FieldText out{};
    size_t n = 0;
    while (n < size - 1 && field[n]) n++;
    for (size_t i = 0; i < n; i++) {
        uint8_t b = field[i];
        if (is_sjis_lead(b) && i + 1 < n && is_sjis_trail(field[i + 1])) {
            out.bytes[i] = static_cast<char>(b);
            out.bytes[i + 1] = static_cast<char>(field[i + 1]);
            i++;
        } else if (b < 0x20 || b == 0x7F || is_sjis_lead(b)) {
            out.bytes[i] = ' ';
        } else {
            out.bytes[i] = static_cast<char>(b);
        }
    }
    return out;
}

// The year field counts from 1900.
void print_date(const DayRecord& r)
{
    console_format(" %s %s %s", date_number(r.year + FIRST_YEAR, FIRST_YEAR, LAST_YEAR).digits,
                   date_number(r.month, 1, 12).digits, date_number(r.day, 1, 31).digits);
}

void write_field_at(int16_t field, int16_t row, const char* text)
{
    console_move(column_x[field], row);
    console_write(text);
}

}  // namespace

void draw_day_rows()
{
    console_move(1, FIRST_DAY_ROW);
    for (int i = 0; i < VISIBLE_DAYS; i++) {
        const DayRecord& r = diary.month_records[i];
        auto row = static_cast<int16_t>(FIRST_DAY_ROW + i);
        print_date(r);
        console_format(" %s", field_text(r.temperature_text).bytes);  // from column 11
        write_field_at(1, row, field_text(r.sex_text).bytes);
        write_field_at(2, row, field_text(r.diary_text).bytes);
        console_write("\n\r");
    }
}

void redraw_day_row(int16_t row)
{
    if (diary.current_day < 0 || diary.current_day >= MONTH_RECORDS) return;
    const DayRecord& r = diary.month_records[diary.current_day];
    console_move(1, row);
    print_date(r);
    clear_cells(column_x[0], row, 5);
    write_field_at(0, row, field_text(r.temperature_text).bytes);
    clear_cells(column_x[1], row, 3);
    write_field_at(1, row, field_text(r.sex_text).bytes);
    clear_cells(column_x[2], row, 40);
    write_field_at(2, row, field_text(r.diary_text).bytes);
}
