// diary98 import: CSV rows into month files through the month store; the
// round trip with export, conflicts, refusals and months held by the diary.
#include <fcntl.h>

#include <map>

#include "commands/csv_file.h"
#include "commands_fixture.h"
#include "month/month_store.h"

namespace {

// Feeds CSV files to the import and compares the month files it leaves, byte for byte in nearly
// every test, with records built by MonthRecords, along with the exit status, the report on
// standard output and the refusals on standard error. Two tests take their CSV from the export to
// prove the round trip; two others open a MonthStore themselves to play a diary that is running or
// was killed. Status 0 means that nothing was refused or kept back over a conflict, 1 that rows,
// days or a month were, 2 that the command line was wrong.
constexpr Month february{2026, 2}, leap_february{2028, 2}, april{2026, 4}, october{2026, 10},
    december{2026, 12};

constexpr char twenty[] =  // あいうえおかきくけこさしすせそたちつてと
    "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1"
    "\x82\xb3\x82\xb5\x82\xb7\x82\xb9\x82\xbb\x82\xbd\x82\xbf\x82\xc2\x82\xc4\x82\xc6";
// The literal is cut after \x95 and \x81 because the letters that follow, a and A, are hex digits
// and would be read as part of the escape.
constexpr char hospital[] = "\x95"
                            "a\x89@\x81"
                            "A\x96\xf2\x81`";    // 病院、薬〜 (8160h)
constexpr char vendor[] = "\x87@\x81\xe0\x81`";  // ①≒〜
// One byte for each character, where the other Japanese texts take two, so the round trip meets
// both widths.
constexpr char kana[] = "\xb1\xb2\xb3";          // ｱｲｳ

using ImportTest = CommandTest;

TEST_F(ImportTest, ExportThenImportIntoAnEmptyFolderGivesTheSameBytes)
{
    // Filling each field of each day leaves no empty cell behind which a lost column or a shifted
    // row could hide.
    MonthRecords full(february);  // 28 days, every field of every day filled
    const char* texts[] = {twenty, hospital, vendor, kana, "a \"quoted\", comma", "~\\"};
    for (int day = 1; day <= 28; day++) {
        char t[8];
        // Day 1 gives 36.11 and day 28 gives 36.38: five characters, the longest temperature the
        // import accepts, and a different one each day, so that swapped days show.
        std::snprintf(t, sizeof t, "36.%d", 10 + day);
        // SEX alternates between one and two characters, its full length. The six texts take turns
        // by day % 6: day 1 gets hospital, day 6 gets twenty.
        full.day(day, t, day % 2 ? "1" : "12", texts[day % 6]);
    }
    MonthRecords leap(leap_february);  // 29 days, some empty
    leap.day(1, "36.3").day(29, "36.45", "", twenty);
    // Days that hold a single field must come back too, so a row may not depend on its
    // temperature.
    MonthRecords gaps(april);  // 30 days: a SEX alone, a diary text alone, a bare temperature
    gaps.day(2, "", "1").day(15, "", "", hospital).day(30, "37.6");
    MonthRecords out_of_scale(december);
    // 35 and a bare - are values the diary can hold though no bar may come of them; they have to
    // pass the import's check of numbers as well.
    out_of_scale.day(1, "35").day(2, "-").day(31, "37.5", "2", twenty);
    write_month(february, full);
    write_month(leap_february, leap);
    write_month(april, gaps);
    write_month(december, out_of_scale);

    Outcome exported = run({"export", "-o", "all.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::filesystem::create_directory(dir_ / "empty");
    Outcome imported = run({"import", "all.csv", "--dir", "empty"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    // Months are reported in date order, leap February of 2028 last, and the counts add up: 28 + 3
    // + 3 + 2 = 36 days written.
    EXPECT_EQ(imported.out, "empty/nore12602.dat: 28 days written, a new month\n"
                            "empty/nore12604.dat: 3 days written, a new month\n"
                            "empty/nore12612.dat: 3 days written, a new month\n"
                            "empty/nore12802.dat: 2 days written, a new month\n"
                            "all.csv: days written: 36, kept: 0, skipped: 0, unchanged: 0\n");
    // The CSV carries just the date and three fields, so whatever else a record holds, its bar_end
    // for one, must come out of the import as it was in the original file. Days without a row must
    // match as well.
    for (Month m : {february, leap_february, april, december})
        EXPECT_EQ(read_bytes(dir_ / "empty" / month_file_name(m)), read_bytes(month_path(m)))
            << month_file_name(m);

    // Imported again, every value is the same: nothing is written, nothing
    // listed, and the summary says so.
    Outcome again = run({"import", "all.csv", "--dir", "empty"});
    EXPECT_EQ(again.status, 0);
    // The 36 days move from written to unchanged, and no line names a month, since none was
    // touched.
    EXPECT_EQ(again.out, "all.csv: days written: 0, kept: 0, skipped: 0, unchanged: 36\n");
    EXPECT_EQ(again.err, "");
}

TEST_F(ImportTest, FormulaCellsAndTextsOfApostrophesComeBackAsTheyWere)
{
    MonthRecords m(october);
    // The list mixes texts the export guards with an apostrophe, texts that begin with apostrophes
    // of their own, and texts that need no guard. Taking off too many apostrophes or too few
    // changes at least one of them.
    const char* texts[] = {
        "=cmd|' /C calc'!A0", "@SUM(1+1)", "+1+1", "-1-1", "'=x", "''@y", "'90s", "'", "''", "a=b"};
    int day = 1;
    for (const char* text : texts) m.day(day++, "", "", text);
    // The ten texts took days 1 to 10, so day is 11 here. Days 11 and 12 put a minus sign in the
    // numeric fields, where it is a typed value and no formula.
    m.day(day, "-").day(day + 1, "-0.5", "-1");
    write_month(october, m);

    Outcome first = run({"export", "-o", "first.csv"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::filesystem::create_directory(dir_ / "back");
    Outcome imported = run({"import", "first.csv", "--dir", "back"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Compared with the records and not with the first CSV: two mistakes that cancel out, one in
    // each direction, would leave the CSVs alike but not these bytes.
    EXPECT_EQ(read_bytes(dir_ / "back" / month_file_name(october)), m.bytes());
    Outcome second = run({"export", "--dir", "back", "-o", "second.csv"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(read_bytes(dir_ / "second.csv"), read_bytes(dir_ / "first.csv"));

    // A guarded cell of a CSV made elsewhere loses that ' only.
    write_bytes(dir_ / "in.csv", "date,diary\n2026-11-01,'=1+1\n2026-11-02,'x\n");
    ASSERT_EQ(run({"import", "in.csv", "--dir", "back"}).status, 0);
    // The cell '=1+1 becomes =1+1 because a formula follows the apostrophe. In 'x none does, so
    // that apostrophe belongs to the text and stays.
    EXPECT_EQ(read_bytes(dir_ / "back" / month_file_name({2026, 11})),
              MonthRecords({2026, 11}).day(1, "", "", "=1+1").day(2, "", "", "'x").bytes());
}

TEST_F(ImportTest, TheTemperatureGetsTheBarEndTheFieldEditGivesIt)
{
    write_bytes(dir_ / "in.csv",
                "date,temperature\n2026-10-01,36.3\n2026-10-02,37.51\n2026-10-03,36.7\n");
    ASSERT_EQ(run({"import", "in.csv"}).status, 0);
    MonthRecords m;
    std::string bytes = read_bytes(month_path(october));
    // An ASSERT and not an EXPECT, because the memcpy below reads MONTH_FILE_SIZE bytes and would
    // run past the end of a shorter file.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(MONTH_FILE_SIZE));
    std::memcpy(m.records, bytes.data(), MONTH_FILE_SIZE);
    // The computed end is cut to a whole number, not rounded. An import that rounded would store
    // 209, and the record would differ from one typed into the diary.
    EXPECT_EQ(m.records[0].bar_end, 208) << "36.3 is just below 209 and truncated";
    EXPECT_EQ(m.records[1].bar_end, 153) << "above the scale: no bar";
    EXPECT_EQ(m.records[2].bar_end, 237);
    // Index 3 is day 4. An untouched day has 0, which is not the 153 that a temperature above the
    // scale gets; the two must not be mixed up.
    EXPECT_EQ(m.records[3].bar_end, 0) << "a day not in the CSV is as a new month has it";
    // One row was enough to make the file, yet its other days need their dates too, as the last
    // record shows.
    EXPECT_EQ(m.records[30].day, 31) << "the new month has its dates";
}

// drip's export: 49 columns of the form thing.detail, the newest day first.
// Those the import reads are drip's own names; the others stand for the
// rest of its columns.
const std::vector<std::string> drip_columns = {"date",
                                               "temperature.value",
                                               "temperature.exclude",
                                               "temperature.time",
                                               "temperature.note",
                                               "bleeding.value",
                                               "bleeding.exclude",
                                               "mucus.feeling",
                                               "mucus.texture",
                                               "mucus.value",
                                               "mucus.exclude",
                                               "cervix.opening",
                                               "cervix.firmness",
                                               "cervix.position",
                                               "cervix.exclude",
                                               "note",
                                               "desire.value",
                                               "sex.solo",
                                               "sex.partner",
                                               "sex.condom",
                                               "sex.pill",
                                               "sex.iud",
                                               "sex.patch",
                                               "sex.ring",
                                               "sex.implant",
                                               "sex.diaphragm",
                                               "sex.none",
                                               "sex.other",
                                               "sex.note",
                                               "pain.cramps",
                                               "pain.ovulationPain",
                                               "pain.headache",
                                               "pain.backache",
                                               "pain.nausea",
                                               "pain.tenderBreasts",
                                               "pain.migraine",
                                               "pain.other",
                                               "pain.note",
                                               "mood.happy",
                                               "mood.sad",
                                               "mood.stressed",
                                               "mood.balanced",
                                               "mood.fine",
                                               "mood.anxious",
                                               "mood.energetic",
                                               "mood.fatigue",
                                               "mood.angry",
                                               "mood.other",
                                               "mood.note"};

// A CSV of drip's columns, a row for each day's cells by column name.
using DripDay = std::map<std::string, std::string>;
// Builds the rows from drip_columns, not from the keys of a day: a column the day lacks becomes an
// empty cell, which keeps each row as wide as the header. A key that is not in drip_columns, a
// misspelt one for instance, never reaches the CSV, so new names have to be added to that list
// first.
std::string drip_csv(const std::vector<DripDay>& days)
{
    std::string csv;
    // The views point into drip_columns, and those of the cells into days. Both outlive the calls
    // that read them, so no text is copied here.
    std::vector<std::string_view> header(drip_columns.begin(), drip_columns.end());
    append_csv_row(csv, header);
    for (const DripDay& day : days) {
        std::vector<std::string_view> cells;
        for (const std::string& column : drip_columns) {
            // The days are const, which rules out operator[]; find also tells a missing column
            // from one that is there.
            auto cell = day.find(column);
            cells.push_back(cell == day.end() ? std::string_view()
                                              : std::string_view(cell->second));
        }
        append_csv_row(csv, cells);
    }
    return csv;
}

constexpr char period[] = "\x90\xb6\x97\x9d";                              // 生理
// Begins with the same word as period. A bleeding row for a day with this text therefore adds
// nothing, and the day counts as unchanged.
constexpr char second_day[] = "\x90\xb6\x97\x9d\x93\xf1\x93\xfa\x96\xda";  // 生理二日目
// The word for the period, one plain space and the note: 4 + 1 + 4 = 9 bytes. The same sum decides
// whether a longer note still fits.
constexpr char period_cramps[] = "\x90\xb6\x97\x9d \x95\xa0\x92\xc9";      // 生理 腹痛
constexpr char slept_well[] = "\x82\xe6\x82\xad\x96\xb0\x82\xea\x82\xbd";  // よく眠れた

TEST_F(ImportTest, DripsBleedingNotesAndSexComeInItsSetAsideReadingsDoNotAndTheRestIsCounted)
{
    // The expected list of empty columns rests on this list being complete, so a name lost or
    // added in an edit stops the test here.
    ASSERT_EQ(drip_columns.size(), 49u);
    // Each of the three days meets a row that touches its own field: day 1 a text that already
    // names the period, day 6 another text, day 13 a SEX count of 2 against a plain yes.
    const MonthRecords held =
        MonthRecords(october).day(1, "", "", second_day).day(6, "", "", hospital).day(13, "", "2");
    write_month(october, held);
    write_bytes(
        dir_ / "drip.csv",
        drip_csv({
            // line 2: a SEX count the day holds says more than drip's "it happened"
            {{"date", "2026-10-13"},
             {"temperature.value", "36.7"},
             {"temperature.exclude", "false"},
             {"temperature.time", "07:00"},
             {"sex.partner", "true"}},
            // 3: bleeding its user set aside, as a spreadsheet saves true
            {{"date", "2026-10-12"}, {"bleeding.value", "2"}, {"bleeding.exclude", "TRUE"}},
            // 4: a note Shift JIS cannot hold
            {{"date", "2026-10-11"},
             {"temperature.value", "36.6"},
             {"temperature.exclude", "false"},
             {"temperature.time", "07:05"},
             {"note", "熱っぽい🤒"}},
            // 5, 6: a period day, alone and with a note
            {{"date", "2026-10-10"}, {"bleeding.value", "2"}, {"bleeding.exclude", "false"}},
            {{"date", "2026-10-09"},
             {"bleeding.value", "1"},
             {"bleeding.exclude", "false"},
             {"note", "腹痛"}},
            // 7: a note alone
            {{"date", "2026-10-08"},
             {"temperature.value", "36.55"},
             {"temperature.exclude", "false"},
             {"temperature.time", "07:00"},
             {"note", "よく眠れた"}},
            // 8: a reading its user set aside
            {{"date", "2026-10-07"},
             {"temperature.value", "36.9"},
             {"temperature.exclude", "true"},
             {"temperature.time", "09:30"}},
            // 9: a period day whose diary text the diary holds another text for
            {{"date", "2026-10-06"},
             {"temperature.value", "36.4"},
             {"temperature.exclude", "false"},
             {"temperature.time", "07:00"},
             {"bleeding.value", "3"},
             {"bleeding.exclude", "false"}},
            // 10: a note longer than the diary text
            {{"date", "2026-10-05"},
             {"temperature.value", "36.3"},
             {"temperature.exclude", "false"},
             {"temperature.time", "07:00"},
             {"note", "あいうえおかきくけこさしすせそたちつてとな"}},
            // 11: bleeding of 0, and a column the diary has no field for
            {{"date", "2026-10-04"},
             {"bleeding.value", "0"},
             {"bleeding.exclude", "false"},
             {"mood.happy", "true"}},
            // 12: sex with a partner, and alone, which the SEX count is not
            {{"date", "2026-10-03"}, {"sex.solo", "true"}, {"sex.partner", "true"}},
            // 13: a note that fits alone, not after 生理
            {{"date", "2026-10-02"},
             {"bleeding.value", "1"},
             {"bleeding.exclude", "false"},
             {"note", "あいうえおかきくけこさしすせそたちつてと"}},
            // 14: a period the diary text names already
            {{"date", "2026-10-01"}, {"bleeding.value", "1"}, {"bleeding.exclude", "false"}},
        }));
    const std::string read_listing =
        "diary98 import: drip.csv, line 3: the bleeding 2 is marked excluded "
        "(bleeding.exclude): no 生理 for it\n"
        "diary98 import: drip.csv, line 4: the note holds 🤒, which Shift JIS cannot hold: not "
        "imported\n"
        "diary98 import: drip.csv, line 8: the temperature 36.9 is marked excluded "
        "(temperature.exclude): not imported\n"
        "diary98 import: drip.csv, line 10: the note is 42 bytes in Shift JIS, more than 40 (20 "
        "double-byte characters): not imported\n"
        "diary98 import: drip.csv, line 11: the bleeding.value is 0, not above 0: no 生理 for it\n"
        "diary98 import: drip.csv, line 13: 生理 and the note are 45 bytes in Shift JIS "
        "together, more than 40: the note is not imported\n";
    const std::string held_listing =
        "diary98 import: drip.csv, line 9: 2026-10-06: the diary text is \"病院、薬〜\" in "
        "./nore12610.dat; \"生理\" is not imported over it\n";
    // Six rows have a temperature.time, the one with the excluded reading among them. Of the 49
    // columns 7 are read and these 3 hold values, which leaves 39 for the list of empty ones, in
    // header order.
    const std::string columns =
        "drip.csv: columns not kept, with their values: temperature.time 6, sex.solo 1, "
        "mood.happy 1\n"
        "drip.csv: empty columns not kept: temperature.note, mucus.feeling, mucus.texture, "
        "mucus.value, mucus.exclude, cervix.opening, cervix.firmness, cervix.position, "
        "cervix.exclude, desire.value, sex.condom, sex.pill, sex.iud, sex.patch, sex.ring, "
        "sex.implant, sex.diaphragm, sex.none, sex.other, sex.note, pain.cramps, "
        "pain.ovulationPain, pain.headache, pain.backache, pain.nausea, pain.tenderBreasts, "
        "pain.migraine, pain.other, pain.note, mood.sad, mood.stressed, mood.balanced, "
        "mood.fine, mood.anxious, mood.energetic, mood.fatigue, mood.angry, mood.other, "
        "mood.note\n";

    Outcome first = run({"import", "drip.csv"});
    // A text left out because the day holds another does not count as a kept day here, so the
    // status stays 0 and the rest of that row still comes in.
    EXPECT_EQ(first.status, 0) << "what is left out is listed; every row came in";
    EXPECT_EQ(first.err, read_listing + held_listing);
    // The 13 rows split into 9 written, 3 skipped and 1 unchanged. Skipped are October 12, 7 and
    // 4, which have nothing left to import; unchanged is October 1.
    EXPECT_EQ(first.out, "./nore12610.dat: 9 days written\n"
                         "drip.csv: days written: 9, kept: 0, skipped: 3, unchanged: 1\n" +
                             columns);
    // Starts from a copy of held, so that a day the import should leave alone is checked with the
    // others. Day 13 keeps its SEX of 2, day 6 gains a temperature beside its old text, and day 2
    // has the period without the note.
    MonthRecords expected = held;
    expected.day(13, "36.7", "2")
        .day(11, "36.6")
        .day(10, "", "", period)
        .day(9, "", "", period_cramps)
        .day(8, "36.55", "", slept_well)
        .day(6, "36.4", "", hospital)
        .day(5, "36.3")
        .day(3, "", "1")
        .day(2, "", "", period);
    EXPECT_EQ(read_bytes(month_path(october)), expected.bytes());

    Outcome again = run({"import", "drip.csv"});
    EXPECT_EQ(again.status, 0);
    // The notes are listed again on a second run, as nothing about them is stored in the month and
    // the CSV still holds them.
    EXPECT_EQ(again.err, read_listing + held_listing);
    // The 9 days written before join the 1 that was unchanged, which makes 10; the 3 skipped rows
    // stay skipped.
    EXPECT_EQ(again.out,
              "drip.csv: days written: 0, kept: 0, skipped: 3, unchanged: 10\n" + columns);
    EXPECT_EQ(read_bytes(month_path(october)), expected.bytes());
}

TEST_F(ImportTest, AColumnTheDiaryHasNoFieldForIsNamedWithItsValues)
{
    // The fourth header cell has no name at all. The diary column is empty as well, but it is one
    // the import reads, so it must not be listed as not kept.
    write_bytes(dir_ / "in.csv", "date,temperature,weight,,diary\n"
                                 "2026-10-01,36.5,52.1,,\n"
                                 "2026-10-02,,52.3,,\n"
                                 "2026-10-03,,,,\n");
    Outcome r = run({"import", "in.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./nore12610.dat: 1 day written, a new month\n"
                     "in.csv: days written: 1, kept: 0, skipped: 2, unchanged: 0\n"
                     "in.csv: columns not kept, with their values: weight 2\n"
                     "in.csv: empty columns not kept: \"\"\n");
    EXPECT_EQ(read_bytes(month_path(october)), MonthRecords(october).day(1, "36.5").bytes());
}

TEST_F(ImportTest, ADayHoldingOtherValuesIsKeptAndListedUnlessReplace)
{
    MonthRecords before(october);
    before.day(3, "36.5", "", "old").day(5, "36.2");
    write_month(october, before);
    // Three ways a row can meet a month: fields that differ, a day that is empty, and a day that
    // agrees and has one field to add.
    write_bytes(dir_ / "in.csv", "date,temperature,sex,diary\n"
                                 "2026-10-03,36.6,1,new\n"  // temperature and diary differ
                                 "2026-10-04,36.7,,\n"      // a day that held nothing
                                 "2026-10-05,36.2,2,\n");   // the same temperature, a new SEX
    Outcome kept = run({"import", "in.csv"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err,
              "diary98 import: in.csv, line 2: 2026-10-03: the temperature is \"36.5\" in "
              "./nore12610.dat, \"36.6\" in the CSV\n"
              "diary98 import: in.csv, line 2: 2026-10-03: the diary text is \"old\" in "
              "./nore12610.dat, \"new\" in the CSV\n"
              "diary98 import: 1 day kept as they were (--replace overwrites)\n");
    // Days 4 and 5 come in although day 3 is held back: a conflict stops its own day and not the
    // month. Day 3 does not get the new SEX either, so no day ends up half old and half new.
    MonthRecords after = before;
    after.day(4, "36.7").day(5, "36.2", "2");
    EXPECT_EQ(read_bytes(month_path(october)), after.bytes()) << "day 3 is kept whole";

    Outcome replaced = run({"import", "in.csv", "--replace"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // With --replace the row's three values all go in, the SEX that was held back before among
    // them.
    after.day(3, "36.6", "1", "new");
    EXPECT_EQ(read_bytes(month_path(october)), after.bytes());
}

TEST_F(ImportTest, ARefusedRowStopsTheImportWithItsLineUnlessSkipBad)
{
    MonthRecords before(october);
    before.day(1, "36.5");
    write_month(october, before);
    std::string csv = "date,temperature,sex,diary\n"
                      "2026-10-02,36.4,,\n"
                      "2026-02-29,36.4,,\n"
                      "2026-10/01,36.4,,\n"
                      "2026-10-02,36.3,,\n"
                      "2026-10-03,\"36,5\",,\n"
                      "2026-10-04,36.555,,\n"
                      "2026-10-05,,123,\n"
                      "2026-10-06,,,あいうえおかきくけこさしすせそたちつてとな\n"
                      "2026-10-07,,,熱\U0001F321\n"
                      "2026-10-08,,,\"two\nlines\"\n"
                      "2026-10-09,36.4\n"
                      "2026-11-01,,,\x93\xfa\n"
                      "2026-11-02,36.6,,ok\n";
    write_bytes(dir_ / "in.csv", csv);
    // The messages give the line on which a row begins, and eleven rows are refused. 2026 is no
    // leap year, hence the refusal of its February 29; 2026-10/01 fails because it mixes two
    // separators.
    std::string refusals =
        "diary98 import: in.csv, line 3: \"2026-02-29\" is no day (YYYY-MM-DD, 1900 to 9999)\n"
        "diary98 import: in.csv, line 4: \"2026-10/01\" is no day (YYYY-MM-DD, 1900 to 9999)\n"
        "diary98 import: in.csv, line 5: the day is already on line 2\n"
        "diary98 import: in.csv, line 6: the temperature 36,5 is not a number as the diary "
        "takes it (digits, . and -)\n"
        "diary98 import: in.csv, line 7: the temperature 36.555 is longer than 5 characters\n"
        "diary98 import: in.csv, line 8: the SEX 123 is longer than 2 characters\n"
        "diary98 import: in.csv, line 9: the diary text is 42 bytes in Shift JIS, more than 40 "
        "(20 double-byte characters)\n"
        "diary98 import: in.csv, line 10: the diary text holds \U0001F321, which Shift JIS cannot "
        "hold\n"
        "diary98 import: in.csv, line 11: the diary text holds a control character (a line break "
        "or a tab)\n"
        "diary98 import: in.csv, line 13: 2 fields where the header has 4\n"
        "diary98 import: in.csv, line 14: the diary text is not UTF-8\n";

    Outcome refused = run({"import", "in.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              refusals + "diary98 import: nothing written (--skip-bad imports the other rows)\n");
    // All 13 rows count as skipped, the two good ones included, because a single refusal is enough
    // to stop the import.
    EXPECT_EQ(refused.out, "in.csv: days written: 0, kept: 0, skipped: 13, unchanged: 0\n");
    EXPECT_EQ(read_bytes(month_path(october)), before.bytes());
    EXPECT_FALSE(std::filesystem::exists(month_path({2026, 11})));

    Outcome skipped = run({"import", "in.csv", "--skip-bad"});
    // Still 1 although the good rows came in, so a script can tell that some were left out.
    EXPECT_EQ(skipped.status, 1);
    EXPECT_EQ(skipped.err, refusals);
    EXPECT_EQ(skipped.out,
              "./nore12610.dat: 1 day written\n./nore12611.dat: 1 day written, a new month\n"
              "in.csv: days written: 2, kept: 0, skipped: 11, unchanged: 0\n");
    before.day(2, "36.4");
    EXPECT_EQ(read_bytes(month_path(october)), before.bytes());
}

TEST_F(ImportTest, TextThatIsNoCsvOrHasNoDateColumnIsRefusedWhole)
{
    // The first case breaks the CSV rules with a quote inside a bare field. The last has a date
    // but no column that the diary keeps, and gets the same words as a header without a date.
    struct Case {
        const char* csv;
        const char* message;
    } cases[] = {
        {"date,temperature\n2026-10-01,3\"6\n", "line 2: not CSV"},
        {"day,temperature\n2026-10-01,36.5\n", "line 1: the header names no date column"},
        {"2026-10-01,36.5,,\n", "line 1: the header names no date column"},
        {"date,weight\n2026-10-01,52\n", "line 1: the header names no date column"},
    };
    for (const Case& c : cases) {
        write_bytes(dir_ / "in.csv", c.csv);
        // Given on purpose: --skip-bad passes over single rows, but it must not rescue a file
        // whose structure or header cannot be relied on.
        Outcome r = run({"import", "in.csv", "--skip-bad"});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(month_path(october))) << c.csv;
    }
}

TEST_F(ImportTest, AMonthOpenInTheDiaryStopsTheWholeImport)
{
    write_month(october, MonthRecords(october).day(1, "36.5"));
    std::string before = read_bytes(month_path(october));
    // The diary holds its month as the month store opens it.
    StoreError error;
    // Kept in a variable because the month counts as in use for as long as the store object lives.
    auto held = MonthStore::open(month_path(october).string(), october, &error);
    ASSERT_TRUE(held) << describe(error);
    // The second row is for a month nobody holds. It could be written, which is what makes the
    // missing November file below worth checking.
    write_bytes(dir_ / "in.csv", "date,temperature\n2026-10-02,36.4\n2026-11-01,36.4\n");

    Outcome r = run({"import", "in.csv"});
    // Let go only after the import has ended; any earlier and the import would find the month
    // free.
    held.reset();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nore12610.dat: in use by another copy of the diary"), std::string::npos)
        << r.err;
    EXPECT_EQ(read_bytes(month_path(october)), before);
    EXPECT_FALSE(std::filesystem::exists(month_path({2026, 11}))) << "nothing written anywhere";
}

TEST_F(ImportTest, AMonthWithUnsavedEditsOfAnEndedDiaryRunIsLeftForTheDiary)
{
    // saved is what the month file holds, typed adds a day 2 that reached the recovery copy alone.
    // The difference is what an import must not pass over.
    MonthRecords saved(october), typed(october);
    saved.day(1, "36.5");
    typed.day(1, "36.5").day(2, "36.6");
    write_month(october, saved);
    {
        // A diary run that kept its edits and was then killed.
        StoreError error;
        // The inner block ends the store's life before the import runs. Otherwise the import would
        // stop because the month is in use and never come to the unsaved edits.
        auto store = MonthStore::open(month_path(october).string(), october, &error);
        ASSERT_TRUE(store) << describe(error);
        // MonthBytes is given the records in place, as raw bytes of a whole month. The ASSERT
        // matters: without a recovery copy the import would find an ordinary month and simply
        // write to it.
        ASSERT_EQ(store->write_recovery(
                      MonthBytes(reinterpret_cast<const uint8_t*>(typed.records), MONTH_FILE_SIZE),
                      &error),
                  StoreStatus::done);
    }
    write_bytes(dir_ / "in.csv", "date,temperature\n2026-10-03,36.4\n");
    Outcome r = run({"import", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("left unsaved edits"), std::string::npos) << r.err;
    // The import's own October 3 is absent as well, so the month waits unchanged until the diary
    // has dealt with the edits.
    EXPECT_EQ(read_bytes(month_path(october)), saved.bytes());
}

TEST_F(ImportTest, WrongCommandLines)
{
    // A sound CSV, so that a refusal can come from the command line and not from the contents.
    write_bytes(dir_ / "in.csv", "date,temperature\n2026-10-02,36.4\n");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"import"}, "name one CSV file"},
        {{"import", "in.csv", "other.csv"}, "name one CSV file"},
        {{"import", "missing.csv"}, "missing.csv: No such file or directory"},
        {{"import", "in.csv", "--force"}, "unrecognized option '--force'"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        // A missing CSV counts as a wrong command line and gives 2, while a CSV that is there but
        // refused gives 1.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(month_path(october)));
    }
}

}  // namespace
