// CSV records written and read back, and the lines a reader reports.
#include <gtest/gtest.h>

#include "commands/csv_file.h"

namespace {

// Writes CSV records and reads them back, checking the fields and the line numbers given for each
// record or for the place where reading stopped. The first tests hand a whole text to read_csv.
// The later ones push text through CsvReader piece by piece, with read_in_pieces gathering the
// rows and the reason for the stop. The guard put on formula cells is tested apart from both, as
// two plain string functions that must undo each other.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    std::string out;
    append_csv_row(out, {"2026-11-03", "36.5", "", "a,b"});
    append_csv_row(out, {"say \"hi\"", "two\r\nlines", " spaced "});
    EXPECT_EQ(out, "2026-11-03,36.5,,\"a,b\"\r\n\"say \"\"hi\"\"\",\"two\r\nlines\", spaced \r\n");

    CsvTable table = read_csv(out);
    ASSERT_TRUE(table.ok);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].fields, (std::vector<std::string>{"2026-11-03", "36.5", "", "a,b"}));
    EXPECT_EQ(table.rows[1].fields,
              (std::vector<std::string>{"say \"hi\"", "two\r\nlines", " spaced "}));
}

TEST(Csv, EachRecordKnowsTheLineItStartsOn)
{
    CsvTable table = read_csv("\xEF\xBB\xBF"
                              "date,diary\n"
                              "\n"
                              "2026-11-01,\"over\ntwo lines\"\n"
                              "2026-11-02,x\r\n"
                              "2026-11-03,last line without its end");
    ASSERT_TRUE(table.ok);
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[0].fields[0], "date") << "the byte order mark is skipped";
    EXPECT_EQ(table.rows[1].line, 3);
    EXPECT_EQ(table.rows[1].fields[1], "over\ntwo lines");
    EXPECT_EQ(table.rows[2].line, 5);
    EXPECT_EQ(table.rows[2].fields[1], "x");
    EXPECT_EQ(table.rows[3].line, 6);
    EXPECT_EQ(table.rows[3].fields[1], "last line without its end");
}

TEST(Csv, AStrayQuoteOrAnUnendedQuotedFieldIsNoCsv)
{
    CsvTable stray = read_csv("date,diary\n2026-11-01,ab\"c\"d\n2026-11-02,x\n");
    EXPECT_FALSE(stray.ok);
    EXPECT_EQ(stray.error_line, 2);

    // The missing quote shows only at the end of the text, yet the line reported is 3, where the
    // record began.
    CsvTable unended = read_csv("date,diary\n2026-11-01,x\n2026-11-02,\"never closed\n");
    EXPECT_FALSE(unended.ok);
    EXPECT_EQ(unended.error_line, 3);
}

}  // namespace

namespace {

// The guard looks past leading apostrophes to the first other character and adds one apostrophe
// when that is =, +, -, @, a tab or a carriage return. Reading applies the same test before
// removing one, so '=x becomes ''=x and comes back as '=x, while '90s is left alone both ways.
TEST(Csv, AFormulaCellGetsOneApostropheAndReadingTakesOffExactlyThat)
{
    struct Case {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"+1+1", "'+1+1"},
        {"-1", "'-1"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"'=x", "''=x"},    // apostrophes before a formula: one more
        {"''-x", "'''-x"},  // however many
        {"'90s", "'90s"},   // an apostrophe before no formula stays alone
        {"'", "'"},
        {"''", "''"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guarded_cell(c.text), c.cell) << c.text;
        EXPECT_EQ(unguarded_cell(c.cell), c.text) << c.cell;
    }
    // What a person or a spreadsheet wrote without the guard comes in as it is.
    EXPECT_EQ(unguarded_cell("=1+1"), "=1+1");
    EXPECT_EQ(unguarded_cell("'x"), "'x");
}

struct Taken {
    std::vector<CsvRow> rows;
    CsvStop stop;
    int line;
};

// Stops feeding as soon as feed returns false, and calls finish only when every piece was
// accepted. finish is needed for a last record without a line end and for a quoted field still
// open there.
Taken read_in_pieces(std::string_view text, CsvLimits limits, size_t piece)
{
    Taken t;
    CsvReader reader(limits, [&](CsvRow&& row) { t.rows.push_back(std::move(row)); });
    bool going = true;
    for (size_t at = 0; going && at < text.size(); at += piece)
        going = reader.feed(text.substr(at, piece));
    if (going) reader.finish();
    t.stop = reader.stop();
    t.line = reader.stop_line();
    return t;
}

TEST(Csv, ARecordOrATextPastItsLimitStopsTheReadingWhereItIs)
{
    // At most 16 bytes in a record and 6 lines in the text. The 17 characters of 0123456789abcdefg
    // are one too many, and blank lines use up the line limit though they give no row.
    constexpr CsvLimits limits{16, 6};
    struct Case {
        std::string text;
        CsvStop stop;
        int line;
        size_t rows;  // taken before the stop
    } cases[] = {
        {"a,b\n1,2\n\n\n\n3,4\n", CsvStop::none, 0, 3},
        {"a,b\n1,2\n\n\n\n3,4\n5,6\n", CsvStop::too_many_lines, 7, 3},
        {"a,b\n0123456789abcdefg\n", CsvStop::record_too_long, 2, 1},
        // A line that never ends is held no longer than the limit.
        {"a,b\n" + std::string(1000, '\0'), CsvStop::record_too_long, 2, 1},
        // A quoted field over several lines counts from its start, and only it.
        {"a,b\n\n\n\"012\n456\n\"\n", CsvStop::none, 0, 2},
        {"a,b\n\"0123\n4567\n89ab\n\"\n", CsvStop::record_too_long, 2, 1},
        {"a,b\n1,\"2\n", CsvStop::not_csv, 2, 1},
    };
    for (const Case& c : cases) {
        // The same stop, line and row count must come out however the text is cut, so a limit
        // can't depend on where a piece ends.
        for (size_t piece : {size_t{1}, size_t{3}, c.text.size()}) {
            Taken t = read_in_pieces(c.text, limits, piece);
            EXPECT_EQ(t.stop, c.stop) << c.text << " in pieces of " << piece;
            EXPECT_EQ(t.line, c.line) << c.text;
            EXPECT_EQ(t.rows.size(), c.rows) << c.text;
        }
    }
}

TEST(Csv, PiecesOfAnyLengthGiveTheSameRecordsAndLines)
{
    std::string text = "\xEF\xBB\xBF"
                       "date,diary\r\n\r\n2026-11-01,\"a \"\"q\"\"\nb\"\n2026-11-02,x";
    CsvTable whole = read_csv(text);
    ASSERT_TRUE(whole.ok);
    // Starting at one byte, the cuts fall inside the byte order mark, between \r and \n and
    // between the two quotes of a doubled one, so the reader has to carry its state from one piece
    // to the next.
    for (size_t piece = 1; piece <= text.size(); piece++) {
        Taken t = read_in_pieces(text, no_csv_limits, piece);
        ASSERT_EQ(t.stop, CsvStop::none) << piece;
        ASSERT_EQ(t.rows.size(), whole.rows.size()) << piece;
        for (size_t i = 0; i < t.rows.size(); i++) {
            EXPECT_EQ(t.rows[i].fields, whole.rows[i].fields) << piece;
            EXPECT_EQ(t.rows[i].line, whole.rows[i].line) << piece;
        }
    }
    EXPECT_EQ(whole.rows[0].fields[0], "date");
    EXPECT_EQ(whole.rows[1].fields[1], "a \"q\"\nb");
    EXPECT_EQ(whole.rows[2].line, 5);
}

}  // namespace
