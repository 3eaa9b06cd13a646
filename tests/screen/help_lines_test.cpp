// The help lines: the rule texts' bytes and where each group lands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/script/script.h"
#include "pc98/console.h"
#include "screen/diary_state.h"
#include "screen/screen.h"

namespace {

// The rules as the diary's users read them; nullptr ends a group.
const char* const expected_rules[16] = {
    "【第１条】  ← ↑ ↓ →キーを押すと入力したい項目に移動出来ます．",
    "【第２条】 入力を開始するには【RETURN】キーを押します．",
    "【第３条】 終了する時は【ESC】キーを押してください．",
    nullptr,
    "【第４条】 ３５．５〜３７．５の範囲でなければグラフは描画されません．",
    "【第５条】 修正するときは← →キーで修正したい桁に移動できます．",
    "【第６条】 修正するとき↑ ↓キーを押すと数値が上下します．",
    nullptr,
    "【第７条】 行った回数でも，行った回数でも数値を入力してください．",
    "【第８条】 数値以外を入力すると叱られます．",
    "【第９条】 修正するとき↑ ↓キーを押すと数値が上下します．",
    nullptr,
    "【第10条】 最大２０文字です．２０文字を越えると叱られます．",
    "【第11条】 ↑ ↓キーを押すとヒストリー機能が利用出来ます．",
    nullptr,
    nullptr,
};

// Walks both tables in step, so a null group end must sit at the same index in each; a rule moved
// across a group boundary fails even if its text is right.
TEST(RuleTexts, AreTheRulesInShiftJis)
{
    for (int i = 0; i < 16; i++) {
        if (!expected_rules[i]) {
            EXPECT_EQ(rule_texts[i], nullptr) << "entry " << i;
            continue;
        }
        // Fatal, because building a std::string from a null pointer below is undefined.
        ASSERT_NE(rule_texts[i], nullptr) << "entry " << i;
        EXPECT_EQ(std::string(rule_texts[i]), to_sjis(expected_rules[i])) << "entry " << i;
        // With the three blanks in front, 69 bytes reach column 72 of the 80-column row, so no
        // rule wraps.
        EXPECT_LE(std::strlen(rule_texts[i]), 69u) << "entry " << i;
    }
    EXPECT_NE(std::string(rule_texts[4]).find("\x81\x60"), std::string::npos);  // the wave dash
    // 【第１条】 is five double-byte characters, bytes 0 to 9, so the blanks are bytes 10 and 11 and
    // 81h opens the arrow.
    EXPECT_EQ(std::string(rule_texts[0]).substr(10, 3), "  \x81");  // two blanks after 】
    // 【第 fills bytes 0 to 3; the two-digit numbers are single-byte digits, unlike the full-width
    // ones of rules 1 to 9.
    EXPECT_EQ(std::string(rule_texts[12]).substr(4, 2), "10");
    EXPECT_EQ(std::string(rule_texts[13]).substr(4, 2), "11");
}

class HelpLinesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_all_state();
        // A visible filler in each cell tells a cell that was blanked from one never touched.
        for (int i = 0; i < TEXT_CELLS; i++) machine.text.chars[i] = '#';
    }
};

std::string blanks(int n) { return std::string(n, ' '); }

// Row 22 + i holds rule i of the group behind three blanks, the rest blank.
void expect_group(int first_entry, int rules)
{
    // Clearing starts at column 2 of row 21, so the filler in column 1 survives.
    EXPECT_EQ(text_row(21), "#" + blanks(79));
    for (int i = 0; i < 3; i++) {
        std::string row = text_row(22 + i);
        if (i < rules) {
            std::string rule = to_sjis(expected_rules[first_entry + i]);
            EXPECT_EQ(row.substr(0, 3 + rule.size()), "   " + rule) << "row " << 22 + i;
            EXPECT_EQ(row.find_first_not_of(' ', 3 + rule.size()), std::string::npos);
        } else {
            EXPECT_EQ(row, blanks(80)) << "row " << 22 + i;
        }
    }
    EXPECT_EQ(text_row(25), blanks(80));
    // The cursor rests at the start of the row after the last rule: row 25 after three rules, row
    // 24 after two.
    EXPECT_EQ(console_column(), 1);
    EXPECT_EQ(console_row(), 22 + rules);
}

TEST_F(HelpLinesTest, NavigationShowsRulesOneToThree)
{
    show_navigation_help();
    expect_group(0, 3);
    EXPECT_EQ(text_row(20), std::string(80, '#'));
    EXPECT_EQ(text_row(22, 4, 5), to_sjis("【"));
}

TEST_F(HelpLinesTest, EachColumnShowsItsOwnRules)
{
    struct Case {
        int16_t column;
        // The cases share one screen, so the two-rule group, coming last, must also blank the
        // third rule left on row 24.
        int first_entry, rules;
    } cases[] = {{0, 4, 3}, {1, 8, 3}, {2, 12, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        diary.cursor_column = c.column;
        show_field_help();
        expect_group(c.first_entry, c.rules);
    }
}

TEST_F(HelpLinesTest, EverythingLeftInTheAreaGoesAgain)
{
    // Double-byte text over row 24 and marks everywhere else go, except in column 1 of row 21.
    console_move(1, 24);
    console_write(to_sjis("終了する").c_str());
    show_navigation_help();
    expect_group(0, 3);
    // The second call draws over its own output; comparing the whole character plane shows that
    // repeating it changes no cell.
    std::string once(reinterpret_cast<const char*>(machine.text.chars), sizeof machine.text.chars);
    show_navigation_help();
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(machine.text.chars), sizeof machine.text.chars),
        once);
}

}  // namespace
