// The day table's text rows, cell by cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/script/script.h"
#include "screen/diary_state.h"
#include "screen/screen.h"

namespace {

// Every cell holds '#' first, so a check can tell written cells from the rest.
void mark_screen()
{
    for (int i = 0; i < TEXT_CELLS; i++) machine.text.chars[i] = '#';
}

// The array reference carries the field's size, so no text can write beyond it. A longer text is
// cut at that byte, and one that fills the field leaves no zero at its end.
template <size_t size> void set_text(uint8_t (&field)[size], const std::string& sjis)
{
    std::memset(field, 0, size);
    std::memcpy(field, sjis.data(), std::min(sjis.size(), size));
}

// Days count from 1 to 31, years from 1900. The record is emptied before it is filled, so a second
// call for a day drops its earlier texts. The reference lets a test damage the stored record
// afterwards.
DayRecord& record(int day, const char* temperature = "", const char* sex = "",
                  const std::string& diary_utf8 = "")
{
    DayRecord& r = diary.month_records[day - 1];
    r = DayRecord{};
    r.year = 93;
    r.month = 5;
    r.day = static_cast<uint8_t>(day);
    set_text(r.temperature_text, temperature);
    set_text(r.sex_text, sex);
    set_text(r.diary_text, to_sjis(diary_utf8));
    return r;
}

std::string marks(int n) { return std::string(n, '#'); }

class DayRowsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_all_state();
        mark_screen();
        for (int day = 1; day <= 31; day++) record(day);
    }
};

TEST_F(DayRowsTest, FirstFifteenDaysFillRowsFiveToNineteen)
{
    // The days after the 15th are filled too: were a sixteenth row drawn, it would overwrite the
    // marks checked in row 20.
    for (int day = 1; day <= 31; day++) record(day, "36.5", "2", "晴れ");
    draw_day_rows();
    for (int day = 1; day <= 15; day++) {
        int row = 4 + day;
        SCOPED_TRACE(testing::Message() << "row " << row);
        char date[16];
        std::snprintf(date, sizeof date, " 93 05 %02d ", day);
        // draw_day_rows writes the blank in column 10 along with the date; redraw_day_row leaves
        // that column alone.
        EXPECT_EQ(text_row(row, 1, 10), date);
        EXPECT_EQ(text_row(row, 11, 14), "36.5");
        EXPECT_EQ(text_row(row, 15, 16), "##");
        EXPECT_EQ(text_row(row, 17, 17), "2");
        EXPECT_EQ(text_row(row, 18, 37), marks(20));
        EXPECT_EQ(text_row(row, 38, 41), to_sjis("晴れ"));
        EXPECT_EQ(text_row(row, 42, 80), marks(39));
    }
    EXPECT_EQ(text_row(4), marks(80));
    EXPECT_EQ(text_row(20), marks(80));
}

TEST_F(DayRowsTest, EmptyRecordShowsOnlyItsDate)
{
    draw_day_rows();
    EXPECT_EQ(text_row(5), " 93 05 01 " + marks(70));
}

TEST_F(DayRowsTest, DateNumbersKeepTheirTwoColumns)
{
    struct Case {
        int16_t year;
        uint8_t month, day;
        const char* shown;
    } cases[] = {
        {93, 5, 7, " 93 05 07"},
        {105, 1, 2, " 05 01 02"},    // 2005: the last two digits
        {100, 12, 31, " 00 12 31"},  // 2000
        {8099, 1, 1, " 99 01 01"},   // 9999, the last year a file has
        // Damaged numbers show as damaged, and never widen the date.
        {93, 255, 7, " 93 ** 07"},
        {93, 0, 1, " 93 ** 01"},
        {93, 13, 1, " 93 ** 01"},
        {93, 5, 200, " 93 05 **"},
        {93, 5, 0, " 93 05 **"},
        {93, 5, 32, " 93 05 **"},
        {-1, 1, 1, " ** 01 01"},
        {8100, 1, 1, " ** 01 01"},
        {-32768, 0, 255, " ** ** **"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        mark_screen();
        DayRecord& r = record(1, "36.5", "2");
        r.year = c.year;
        r.month = c.month;
        r.day = c.day;
        // The copy at index 15 keeps the case's own day number, so row 19 must show the date in
        // the record, not one worked out from its index.
        diary.month_records[15] = r;
        draw_day_rows();
        // current_day is an index from 0: 15 picks the sixteenth record, while the argument of
        // redraw_day_row picks the row.
        diary.current_day = 15;
        diary.cursor_row = 19;
        redraw_day_row(19);
        for (int row : {5, 19}) {
            EXPECT_EQ(text_row(row, 1, 9), c.shown) << "row " << row;
            EXPECT_EQ(text_row(row, 11, 14), "36.5") << "row " << row;
            EXPECT_EQ(text_row(row, 17, 17), "2") << "row " << row;
        }
    }
}

TEST_F(DayRowsTest, DamagedTextsStayInsideTheirFieldsAndTheirRow)
{
    DayRecord& full = record(1);
    std::memset(full.temperature_text, '9', sizeof full.temperature_text);  // no zeros anywhere
    std::memcpy(full.sex_text, "ABC", 3);
    std::memset(full.diary_text, 'd', sizeof full.diary_text);
    // As bytes this is two letters B, so a read that ran on into this field would show as text.
    full.bar_end = 0x4242;

    DayRecord& broken = record(3);
    // 0x82 begins a two-byte Shift-JIS character and A is a valid second byte. The lone half must
    // show as a blank, and the A must stay in its own column.
    std::memcpy(broken.temperature_text, "3\x82", 3);  // ends in half a character
    std::memcpy(broken.sex_text, "A", 2);              // a byte that could complete it
    std::memcpy(broken.diary_text, "ab\n\rcd", 7);

    // No more than the field may hold: 5, 2 and 40 bytes, never into the
    // columns between the fields or after the diary's.
    draw_day_rows();
    EXPECT_EQ(text_row(5, 11, 16), "99999#");
    EXPECT_EQ(text_row(5, 17, 19), "AB#");
    EXPECT_EQ(text_row(5, 38, 40), "ddd");
    EXPECT_EQ(text_row(5, 38, 80), std::string(40, 'd') + "###");
    EXPECT_EQ(text_row(6, 1, 10), " 93 05 02 ");
    EXPECT_EQ(text_row(7, 11, 12), "3 ");
    EXPECT_EQ(text_row(7, 17, 18), "A#");
    // Each control byte takes one blank cell, so cd stays in columns 42 and 43 of the same row.
    EXPECT_EQ(text_row(7, 38, 44), "ab  cd#");
    EXPECT_EQ(text_row(8, 1, 10), " 93 05 04 ");
    EXPECT_EQ(text_row(19, 1, 10), " 93 05 15 ");

    // Scrolled into a row, the same day leaves nothing a later day would keep.
    mark_screen();
    diary.current_day = 0;
    redraw_day_row(19);
    // The redraw blanks columns 17 to 19 although the sex shows two bytes at most, hence the space
    // after AB.
    EXPECT_EQ(text_row(19, 10, 20), "#99999#AB #");
    EXPECT_EQ(text_row(19, 38, 80), std::string(40, 'd') + "###");
}

TEST_F(DayRowsTest, RedrawRewritesTheDateAndBlanksEachFieldFirst)
{
    std::string twenty(20 * 2, '\0');
    for (int i = 0; i < 20; i++) twenty.replace(i * 2, 2, to_sjis("あ"));
    record(16, "36.7", "1");
    set_text(diary.month_records[15].diary_text, twenty);  // 40 bytes: columns 38..77
    diary.current_day = 15;
    diary.cursor_row = 19;
    redraw_day_row(19);
    EXPECT_EQ(text_row(19, 1, 10), " 93 05 16#");  // column 10 is not touched
    EXPECT_EQ(text_row(19, 11, 16), "36.7 #");
    EXPECT_EQ(text_row(19, 17, 20), "1  #");
    EXPECT_EQ(text_row(19, 20, 37), marks(18));
    EXPECT_EQ(text_row(19, 38, 77), twenty);
    EXPECT_EQ(text_row(19, 78, 80), "###");
    // Blanking leaves attribute 0x01, and the text then puts the console's attribute on the cells
    // it covers: columns 11 to 14 here, so column 15 still has the blank's.
    EXPECT_EQ(text_attr(15, 19), 0x01);  // a blanked cell
    EXPECT_EQ(text_attr(11, 19), machine.text.console_attribute);

    // With the record emptied, a redraw that wrote only the new texts would leave the 40 columns
    // of the old diary text standing.
    record(16);
    redraw_day_row(19);
    EXPECT_EQ(text_row(19), " 93 05 16#" + std::string(5, ' ') + "#" + std::string(3, ' ') +
                                marks(18) + std::string(40, ' ') + "###");
}

TEST_F(DayRowsTest, RedrawOutsideTheMonthWritesNothing)
{
    // Valid indexes are 0 to 30, so these are the nearest outside. The marks need no renewal
    // between them, as neither may write a cell.
    for (int16_t day : {-1, 31}) {
        diary.current_day = day;
        redraw_day_row(19);
        EXPECT_EQ(text_row(19), marks(80)) << day;
    }
}

}  // namespace
