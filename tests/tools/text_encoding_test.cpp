// Shift JIS texts of the month files to UTF-8 and back.
#include <gtest/gtest.h>

#include "tools/text_encoding.h"

namespace {

TEST(TextEncoding, CharactersReadByTheirJisMeaningAndBackToTheirOwnBytes)
{
    struct Case {
        const char* sjis;
        const char* utf8;
    } cases[] = {
        {"\x81\x60", "\u301C"},  // the wave dash, not code page 932's full-width tilde
        {"\x81\x61", "\u2016"},  // double vertical line
        {"\x81\x7C", "\u2212"},  // minus sign
        {"\x81\x91\x81\x92\x81\xCA", "\u00A2\u00A3\u00AC"},
        {"\x87\x40\x87\x54", "\u2460\u2160"},    // NEC's circled one and Roman numeral one
        {"\xFA\x40", "\u2170"},                  // an IBM extension: small Roman one
        {"\xB1\xB2\xDF", "\uFF71\uFF72\uFF9F"},  // half-width kana
        {"36.5 \\~", "36.5 \\~"},                // ASCII stays ASCII
        {"\x93\xFA\x8B\x4C", "日記"},
    };
    for (const Case& c : cases) {
        DecodedText decoded = decode_sjis(c.sjis);
        EXPECT_TRUE(decoded.sound) << c.utf8;
        EXPECT_EQ(decoded.utf8, c.utf8);
        EncodedText encoded = encode_sjis(decoded.utf8);
        EXPECT_EQ(encoded.sjis, c.sjis) << c.utf8;
        EXPECT_TRUE(encoded.unconvertible.empty());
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
