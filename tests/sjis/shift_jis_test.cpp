// Shift JIS texts of the month files to UTF-8 and back.
#include <gtest/gtest.h>

#include "sjis/shift_jis.h"

namespace {

// The codes whose meaning JIS and code page 932 dispute, and the vendors'
// rows JIS lacks: every reader and writer of Shift JIS (the console, the
// typed text, the subcommands, the tests' own texts) goes by this one table.
TEST(TextEncoding, DisputedCodesReadByTheirJisMeaningAndBackToOneCode)
{
    struct Case {
        const char* sjis;
        const char* utf8;
        const char* back;  // the code the text comes back to
    } cases[] = {
        {"\x81\x60", "\u301C", "\x81\x60"},  // the wave dash, not code page 932's full-width tilde
        {"\x81\x5F", "\uFF3C", "\x81\x5F"},  // full-width backslash: both agree
        {"\x81\x61", "\u2016", "\x81\x61"},  // double vertical line, not the parallel sign
        {"\x81\x7C", "\u2212", "\x81\x7C"},  // minus sign, not the full-width hyphen-minus
        {"\x81\x91", "\u00A2", "\x81\x91"},  // cent, pound and not signs: not full-width
        {"\x81\x92", "\u00A3", "\x81\x92"},
        {"\x81\xCA", "\u00AC", "\x81\xCA"},
        {"\x87\x40", "\u2460", "\x87\x40"},  // NEC's row 13: circled one
        {"\x87\x54", "\u2160", "\x87\x54"},  // Roman numeral one
        {"\x87\x90", "\u2252", "\x81\xE0"},  // NEC's ≒ comes back as JIS's
        {"\x87\x9A", "\u2235", "\x81\xE6"},  // NEC's ∵ likewise
        {"\xFA\x40", "\u2170", "\xFA\x40"},  // an IBM row: small Roman one
        {"\xFA\x55", "\uFFE4", "\xFA\x55"},  // IBM's broken bar
        {"\xEE\xEF", "\u2170", "\xFA\x40"},  // NEC's copy of an IBM row comes back as IBM's
        {"\xED\x40", "\u7E8A", "\xFA\x5C"},
        {"\xB1\xB2\xDF", "\uFF71\uFF72\uFF9F", "\xB1\xB2\xDF"},  // half-width kana
        {"36.5 \\~", "36.5 \\~", "36.5 \\~"},                    // ASCII stays ASCII
        {"\x93\xFA\x8B\x4C", "日記", "\x93\xFA\x8B\x4C"},
    };
    for (const Case& c : cases) {
        DecodedText decoded = decode_sjis(c.sjis);
        EXPECT_TRUE(decoded.sound) << c.utf8;
        EXPECT_EQ(decoded.utf8, c.utf8);
        EXPECT_EQ(decode_sjis_marking(c.sjis), c.utf8);  // the console reads them alike
        EncodedText encoded = encode_sjis(decoded.utf8);
        EXPECT_EQ(encoded.sjis, c.back) << c.utf8;
        EXPECT_TRUE(encoded.unconvertible.empty());
        EXPECT_EQ(encode_sjis_dropping(decoded.utf8), c.back) << c.utf8;  // and typed text
    }
}

TEST(TextEncoding, BothFormsOfTheWaveDashAndTheCompatibilityFormsGoToOneCode)
{
    EXPECT_EQ(encode_sjis("\uFF5E").sjis, "\x81\x60");
    EXPECT_EQ(encode_sjis("\u2225").sjis, "\x81\x61");
    EXPECT_EQ(encode_sjis("\uFF0D").sjis, "\x81\x7C");
}

TEST(TextEncoding, BytesThatAreNotShiftJisCutTheTextWhereTheyStart)
{
    struct Case {
        const char* sjis;
        const char* sound_part;
    } cases[] = {
        {"\x93\xFA\x80", "日"},       // 80h opens no character
        {"ab\x93", "ab"},             // a lead byte without its trail
        {"\x93\xFA\x93\x20x", "日"},  // a lead byte before a byte that cannot trail
        {"\xFD\x40", ""},             // FDh to FFh are no lead bytes
        {"\x85\x40", ""},             // an empty row of the code table
    };
    for (const Case& c : cases) {
        DecodedText decoded = decode_sjis(c.sjis);
        EXPECT_FALSE(decoded.sound) << c.sound_part;
        EXPECT_EQ(decoded.utf8, c.sound_part);
    }
}

TEST(TextEncoding, TheConsoleMarksEachByteThatOpensNoCharacterAndGoesOn)
{
    EXPECT_EQ(decode_sjis_marking("\x93\xFA\x80\x8B\x4C"), "日?記");
    EXPECT_EQ(decode_sjis_marking("\xFD\x40"), "?@");    // FDh is no lead byte; 40h is '@'
    EXPECT_EQ(decode_sjis_marking("ab\x93"), "ab?");     // a lead byte without its trail
    EXPECT_EQ(decode_sjis_marking("\x85\x40x"), "?@x");  // an empty row of the code table
}

// Text typed in: what Shift JIS lacks drops alone, the rest arrives.
TEST(TextEncoding, TypedTextBecomesShiftJisCharacterByCharacter)
{
    struct Case {
        const char* utf8;
        std::string sjis;
    };
    const Case cases[] = {
        {"36.5", "36.5"},
        {"", ""},
        {"\xe3\x81\x82", "\x82\xa0"},  // あ
        {"\xef\xbd\xb1", "\xb1"},      // ｱ, half-width: one byte
        {"\xe3\x80\x9c", "\x81\x60"},  // 〜 wave dash
        {"\xef\xbd\x9e", "\x81\x60"},  // ～ full-width tilde
        {"a\xf0\x9f\x98\x80z", "az"},  // an emoji has no Shift JIS form
        {"\xe6\x97\xa5\xf0\xa0\x80\x8b\xe4\xbb\x98", "\x93\xfa\x95\x74"},  // 日𠀋付
        {"\x80q", "q"},      // a stray continuation byte
        {"x\xe3\x81", "x"},  // a sequence cut off at the end
    };
    for (const Case& c : cases) EXPECT_EQ(encode_sjis_dropping(c.utf8), c.sjis) << c.utf8;
}

TEST(TextEncoding, WhatShiftJisCannotHoldIsNamed)
{
    EncodedText emoji = encode_sjis("体温\U0001F321高い");
    EXPECT_EQ(emoji.unconvertible, "\U0001F321");
    EXPECT_FALSE(emoji.not_utf8);
    EncodedText hangul = encode_sjis("\uD55C");
    EXPECT_EQ(hangul.unconvertible, "\uD55C");

    EXPECT_TRUE(encode_sjis("\x93\xFA").not_utf8);  // Shift JIS bytes where UTF-8 belongs
    EXPECT_TRUE(encode_sjis(std::string("a\0b", 3)).not_utf8);
}

}  // namespace
