// CSV records written and read back, and the lines a reader reports.
#include <gtest/gtest.h>

#include "tools/csv_file.h"

namespace {

// Checks the exact bytes first, then the round trip. A comma, a quote or a line break forces
// quotes and an inner quote is doubled; empty fields and outer spaces stay bare.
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
    // Fatal, since the checks below index up to row 3.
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

    CsvTable unended = read_csv("date,diary\n2026-11-01,x\n2026-11-02,\"never closed\n");
    EXPECT_FALSE(unended.ok);
    EXPECT_EQ(unended.error_line, 3);
}

}  // namespace
