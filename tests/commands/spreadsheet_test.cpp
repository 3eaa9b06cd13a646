// The CSV as spreadsheets take it and give it back: the export's three
// encodings read by Python's csv module in the matching codec, and the
// import of what Excel and LibreOffice save (a byte order mark, Shift JIS,
// slashed dates, the columns' Japanese names, numbers written anew), each
// giving its month file, in the C locale and in a Japanese one alike.
#include <cstdio>

#include "commands_fixture.h"

namespace {

constexpr Month december{2026, 12};

constexpr char hospital[] = "\x95"
                            "a\x89@\x81"
                            "A\x96\xf2\x81`";    // 病院、薬〜 (8160h)
constexpr char vendor[] = "\x87@\x81\xe0\x81`";  // ①≒〜
constexpr char kana[] = "\xb1\xb2\xb3";          // ｱｲｳ
constexpr char kana_or_latin[] = "\xc3\xa5\xc3\xa4";  // ﾃ･ﾃ､ in Shift JIS, åä in UTF-8

// The locales a spreadsheet user's commands run in: the suite's messages
// stay English, the character type is the locale's.
using Environment = std::vector<std::pair<std::string, std::string>>;
const Environment c_locale{{"LANG", "C"}};
const Environment japanese_locale{{"LANG", "ja_JP.UTF-8"}};

using SpreadsheetTest = CommandTest;

// The rows Python's csv module reads from the file in the codec, one line
// each, fields joined by '|'.
std::string python_rows(const std::filesystem::path& file, const char* codec)
{
    std::string command = "python3 -c 'import csv, sys\n"
                          "with open(sys.argv[1], newline=\"\", encoding=sys.argv[2]) as f:\n"
                          "    for row in csv.reader(f): print(\"|\".join(row))' " +
                          file.string() + " " + codec;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string rows;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rows.append(buffer, n);
    return pclose(pipe) == 0 ? rows : "python3 failed: " + rows;
}

TEST_F(SpreadsheetTest, EachEncodingOfTheExportReadsBackInItsCodec)
{
    write_month(december, MonthRecords(december)
                              .day(1, "36.45", "1", hospital)
                              .day(2, "36.5", "", vendor)
                              .day(3, "", "", kana)
                              .day(4, "37", "", "=1+1"));
    // What a UTF-8 reader sees; code page 932 reads 8160h as the full-width tilde.
    const std::string utf8_rows = "date|temperature|sex|diary\n"
                                  "2026-12-01|36.45|1|病院、薬〜\n"
                                  "2026-12-02|36.5||①≒〜\n"
                                  "2026-12-03|||ｱｲｳ\n"
                                  "2026-12-04|37||'=1+1\n";
    std::string cp932_rows = utf8_rows;
    for (size_t at; (at = cp932_rows.find("〜")) != std::string::npos;)
        cp932_rows.replace(at, std::strlen("〜"), "～");
    struct Case {
        std::vector<std::string> options;
        const char* codec;
        const std::string& rows;
        const char* starts_with;
    };
    const Case cases[] = {
        {{}, "utf-8", utf8_rows, "date,"},
        {{"--bom"}, "utf-8-sig", utf8_rows, "\xEF\xBB\xBF" "date,"},
        {{"--encoding", "shift_jis"}, "cp932", cp932_rows, "date,"},
    };
    for (const Environment& locale : {c_locale, japanese_locale}) {
        for (const Case& c : cases) {
            std::vector<std::string> arguments{"export", "-o", "out.csv"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            Outcome r = run(arguments, locale);
            ASSERT_EQ(r.status, 0) << c.codec << ": " << r.err;
            std::string bytes = read_bytes(dir_ / "out.csv");
            EXPECT_TRUE(bytes.starts_with(c.starts_with)) << c.codec;
            EXPECT_EQ(python_rows(dir_ / "out.csv", c.codec), c.rows) << c.codec;
            if (std::string(c.codec) == "cp932") {  // the month's own bytes, as the diary typed them
                EXPECT_NE(bytes.find(std::string(hospital) + "\r\n"), std::string::npos);
            }
        }
    }
    Outcome both = run({"export", "--bom", "--encoding", "shift_jis", "-o", "out2.csv"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "diary98 export: --bom is for UTF-8; Shift JIS has no byte order mark\n");
    Outcome unknown = run({"export", "--encoding", "latin1", "-o", "out2.csv"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out2.csv"));
}

TEST_F(SpreadsheetTest, WhatASpreadsheetSavesBackComesIntoTheMonthFile)
{
    // December as the diary holds it before the import.
    const MonthRecords held = MonthRecords(december).day(1, "36.5", "1").day(2, "36.0");
    struct Case {
        const char* name;
        std::string csv;
        std::vector<std::string> options;
        MonthRecords expected;
    };
    const Case cases[] = {
        {"a byte order mark, slashed dates with zeros",
         "\xEF\xBB\xBF" "date,temperature,sex,diary\r\n2026/12/03,36.7,,病院、薬〜\r\n",
         {},
         MonthRecords(held).day(3, "36.7", "", hospital)},
        {"Shift JIS with the Japanese names, slashed dates without zeros",
         // 日付,体温,SEX,日記 then 2026/12/4,36.8,2,ｱｲｳ and 2026/12/5,,,病院、薬〜
         "\x93\xfa\x95t,\x91\xcc\x89\xb7,SEX,\x93\xfa\x8bL\r\n2026/12/4,36.8,2," + std::string(kana) +
             "\r\n2026/12/5,,," + hospital + "\r\n",
         {},
         MonthRecords(held).day(4, "36.8", "2", kana).day(5, "", "", hospital)},
        {"性交 and メモ, dashed dates without zeros",
         "日付,体温,性交,メモ\n2026-12-6,36.9,1,①≒〜\n",
         {},
         MonthRecords(held).day(6, "36.9", "1", vendor)},
        {"numbers written anew: the same values kept as held, new ones fitted",
         "date,temperature,sex\n2026/12/1,36.50,1.0\n2026/12/2,36,\n2026/12/7,36.500,1.0\n"
         "2026/12/8,36,01\n",
         {},
         MonthRecords(held).day(7, "36.50", "1").day(8, "36", "01")},
        {"Shift JIS named, though it could pass for UTF-8",
         "date,diary\n2026/12/9," + std::string(kana_or_latin) + "\n",
         {"--encoding", "shift_jis"},
         MonthRecords(held).day(9, "", "", kana_or_latin)},
    };
    for (const Environment& locale : {c_locale, japanese_locale}) {
        for (const Case& c : cases) {
            write_month(december, held);
            write_bytes(dir_ / "in.csv", c.csv);
            std::vector<std::string> arguments{"import", "in.csv"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            Outcome r = run(arguments, locale);
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(r.err, "") << c.name;
            EXPECT_EQ(read_bytes(month_path(december)), c.expected.bytes()) << c.name;
        }
    }
}

TEST_F(SpreadsheetTest, WhatNoSpreadsheetMeantIsRefusedWithItsLine)
{
    struct Case {
        std::string csv;
        const char* refusal;
    };
    const Case cases[] = {
        // Shift JIS by its first line of Japanese, then a byte that opens no character.
        {"\x93\xfa\x95t,\x93\xfa\x8bL\n2026/12/1,\x95\x61\n2026/12/2,\x85\x40\n",
         "in.csv, line 3: the diary text holds bytes that are not Shift JIS (CP932)"},
        {"date,temperature\n2026/12/1,36.5\n2026/12-2,36.5\n",
         "in.csv, line 3: \"2026/12-2\" is no day (YYYY-MM-DD, 1900 to 9999)"},
        {"date,temperature\n2026/2/29,36.5\n", "in.csv, line 2: \"2026/2/29\" is no day"},
        {"date,temperature\n2026/012/1,36.5\n", "in.csv, line 2: \"2026/012/1\" is no day"},
        {"date,temperature\n2026/12/1,36.5555\n",
         "in.csv, line 2: the temperature 36.5555 is longer than 5 characters"},
        {"日付,体温\n2026/12/1,36.5℃\n", "in.csv, line 2: the temperature 36.5℃ is not a number"},
        // Shift JIS that is UTF-8 too is taken for UTF-8 unless named (--encoding).
        {"date,diary\n2026/12/9," + std::string(kana_or_latin) + "\n",
         "in.csv, line 2: the diary text holds å, which Shift JIS cannot hold"},
    };
    for (const Case& c : cases) {
        write_bytes(dir_ / "in.csv", c.csv);
        Outcome r = run({"import", "in.csv"});
        EXPECT_EQ(r.status, 1) << c.refusal;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(month_path(december))) << c.refusal;
    }
}

}  // namespace
