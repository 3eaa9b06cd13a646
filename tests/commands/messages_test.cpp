// The messages in the user's language: Japanese in a Japanese locale (as a
// desktop session sets LANG), English otherwise, for the window's command
// line and the subcommands alike, the system's reasons included.
#include <clocale>

#include "commands_fixture.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;
// As a Japanese desktop session starts a program: LANG alone.
const Environment japanese{{"LC_MESSAGES", ""}, {"LANG", "ja_JP.UTF-8"}};
// An empty LC_MESSAGES counts as unset to the C library, so LANG decides as long as LC_ALL is not
// set. Without the empty entry, a value inherited from the tester's own session would go before
// LANG and choose the language.
const Environment english{{"LC_MESSAGES", ""}, {"LANG", "C"}};

// Asks the C library to load the locale and lets it go again, which leaves the locale of the test
// program itself as it was.
bool japanese_locale_is_there()
{
    // With LC_ALL_MASK every category has to load. A null base means there is no locale object to
    // build on, and a null result means the system lacks the locale.
    locale_t japanese_locale = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", nullptr);
    if (japanese_locale) freelocale(japanese_locale);
    return japanese_locale != nullptr;
}

// Each test here compares Japanese text, which can't appear where the locale isn't installed, so
// the whole fixture is skipped there instead of failing.
class MessagesTest : public CommandTest {
  protected:
    void SetUp() override
    {
        // The base class goes first, so its part of the setup is done even for a skipped test:
        // GoogleTest passes over the test body after a skip in SetUp but still calls TearDown.
        CommandTest::SetUp();
        if (!japanese_locale_is_there()) GTEST_SKIP() << "no ja_JP.UTF-8 locale (scripts/test-locale makes it)";
    }
};

TEST_F(MessagesTest, HelpIsInTheLanguageOfTheLocale)
{
    // Both texts are only the start of the help. The first row holds the usage line to its end,
    // the subcommand rows stop before the options, so those can change without touching this
    // table.
    struct Case {
        std::vector<std::string> arguments;
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {{"--help"}, "使い方: diary98 [--dir DIR | --data-home] [MONTH | FILE]\n",
         "Usage: diary98 [--dir DIR | --data-home] [MONTH | FILE]\n"},
        {{"export", "--help"}, "使い方: diary98 export ", "Usage: diary98 export "},
        {{"import", "--help"}, "使い方: diary98 import ", "Usage: diary98 import "},
        {{"chart", "--help"}, "使い方: diary98 chart ", "Usage: diary98 chart "},
    };
    for (const Case& c : cases) {
        Outcome ja = run(c.arguments, japanese);
        EXPECT_EQ(ja.status, 0);
        EXPECT_TRUE(ja.out.starts_with(c.japanese)) << ja.out;
        Outcome en = run(c.arguments, english);
        EXPECT_TRUE(en.out.starts_with(c.english)) << en.out;
    }
    // The loop looks at the usage line alone; these two texts come from further down, so a help
    // text translated only at its top would fail here.
    Outcome help = run({"--help"}, japanese);
    EXPECT_NE(help.out.find("サブコマンド"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("カバーライン付きの、印刷できる基礎体温表を作ります"), std::string::npos);
    // LANGUAGE, as gettext reads it, goes before LANG.
    Outcome chosen = run({"--help"}, {{"LC_MESSAGES", ""}, {"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en"}});
    // LANG is still Japanese in this run, so the English can only come from LANGUAGE.
    EXPECT_TRUE(chosen.out.starts_with("Usage: diary98 ")) << chosen.out;
}

TEST_F(MessagesTest, RefusalsAreInTheLanguageOfTheLocaleSystemReasonsIncluded)
{
    struct Case {
        std::vector<std::string> arguments;
        // The rows expect 2 for arguments that can't be used, a missing folder or input file among
        // them, and 1 for a chart that finds no month files.
        int status;
        const char* japanese;
        const char* english;
    };
    const Case cases[] = {
        {{"--frobnicate"}, 2,
         "diary98: 不明なオプション '--frobnicate' です（diary98 --help を見てください）\n",
         "diary98: unknown option '--frobnicate' (see diary98 --help)\n"},
        {{"2026-13"}, 2,
         "diary98: '2026-13': そのような月はありません（月は 1900-01 から 9999-12 までです）\n",
         "diary98: '2026-13': no such month (months run from 1900-01 to 9999-12)\n"},
        {{"--dir", "missing"}, 2,
         "diary98: --dir 'missing': そのようなファイルやディレクトリはありません\n",
         "diary98: --dir 'missing': No such file or directory\n"},
        {{"export", "--d"}, 2,
         "diary98 export: オプション '--d' はあいまいです。候補: '--dir' '--data-home'\n"
         "詳しくは 'diary98 export --help' を実行してください。\n",
         "diary98 export: option '--d' is ambiguous; possibilities: '--dir' '--data-home'\n"
         "Try 'diary98 export --help'.\n"},
        {{"import", "-x", "in.csv"}, 2,
         "diary98 import: 無効なオプションです -- 'x'\n"
         "詳しくは 'diary98 import --help' を実行してください。\n",
         "diary98 import: invalid option -- 'x'\nTry 'diary98 import --help'.\n"},
        {{"chart", "--output"}, 2,
         "diary98 chart: オプション '--output' には引数が必要です\n"
         "詳しくは 'diary98 chart --help' を実行してください。\n",
         "diary98 chart: option '--output' requires an argument\nTry 'diary98 chart --help'.\n"},
        {{"import", "missing.csv"}, 2,
         "diary98 import: missing.csv: そのようなファイルやディレクトリはありません\n",
         "diary98 import: missing.csv: No such file or directory\n"},
        {{"chart"}, 1, "diary98 chart: . には月のファイルがありません\n",
         "diary98 chart: no month files in .\n"},
    };
    // The rows share one folder, and the last needs it without month files, so no row before it
    // may write one.
    for (const Case& c : cases) {
        Outcome ja = run(c.arguments, japanese);
        // The English message is added to name the row, since two differing numbers alone would
        // not tell which case failed.
        EXPECT_EQ(ja.status, c.status) << c.english;
        // The whole text is compared, line ends included, so a reason left in English within a
        // Japanese message fails too.
        EXPECT_EQ(ja.err, c.japanese);
        EXPECT_EQ(ja.out, "");
        Outcome en = run(c.arguments, english);
        EXPECT_EQ(en.status, c.status) << c.english;
        EXPECT_EQ(en.err, c.english);
    }
}

TEST_F(MessagesTest, AnImportReportsInJapanese)
{
    write_bytes(dir_ / "in.csv", "日付,体温\n2026/12/1,36.5\n2026/12/2,三十六度\n");
    Outcome refused = run({"import", "in.csv"}, japanese);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "diary98 import: in.csv の 3 行目: 体温「三十六度」は日記が受け付ける数ではありません"
              "（数字、. と - だけです）\n"
              "diary98 import: 何も書き込んでいません（--skip-bad を付けると、ほかの行を読み込みます）\n");
    // The good row for December 1 counts as not taken as well, because one bad row holds back the
    // whole file: 2 not taken, 0 written.
    EXPECT_EQ(refused.out, "in.csv: 書き込んだ日: 0、そのままにした日: 0、取り込まなかった日: 2、"
                           "変わらなかった日: 0\n");
    // The same file again. The day can be reported as written, in a new month, only because the
    // refused run before left nothing on disk; otherwise it would count as unchanged.
    Outcome written = run({"import", "in.csv", "--skip-bad"}, japanese);
    EXPECT_EQ(written.out, "./nore12612.dat: 1 日分を書き込みました（新しい月）\n"
                           "in.csv: 書き込んだ日: 1、そのままにした日: 0、取り込まなかった日: 1、"
                           "変わらなかった日: 0\n");

    // What a drip export leaves out, and the columns it does not keep.
    write_bytes(dir_ / "drip.csv", "date,temperature.value,temperature.exclude,mood.happy\n"
                                   "2026-12-04,36.9,true,true\n");
    Outcome drip = run({"import", "drip.csv"}, japanese);
    // A row left out for its exclusion mark is no error: the status is 0 without --skip-bad, while
    // the unreadable temperature above gave 1.
    EXPECT_EQ(drip.status, 0);
    EXPECT_EQ(drip.err, "diary98 import: drip.csv の 2 行目: 体温「36.9」は除外の印"
                        "（temperature.exclude）があるので、取り込みません\n");
    // The number after mood.happy counts rows with a value in that column, here the single data
    // row, although that row itself was not taken.
    EXPECT_EQ(drip.out, "drip.csv: 書き込んだ日: 0、そのままにした日: 0、取り込まなかった日: 1、"
                        "変わらなかった日: 0\n"
                        "drip.csv: 取り込まなかった列（値のある行の数）: mood.happy 1\n");
}

}  // namespace
