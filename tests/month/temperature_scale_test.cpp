// The temperature scale: what a typed temperature stands for and where its
// bar ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "month/temperature_scale.h"

namespace {

// Puts texts into a zeroed six-byte field and checks what two functions read from it.
// bar_end_for_temperature gives the bar's end and sets a flag for a text it refuses, while
// temperature_value gives the number the text begins with, or none. The last test fills a real
// record to show that reading stops at the field's end.
TEST(BarEnd, FromTheTemperatureAsTyped)
{
    struct Case {
        const char* text;
        // Accepted values follow 153 + 70 per degree above 35.5: 36.5 gives 153 + 70 = 223. 36.3
        // gives 208 and not 209, because its nearest double lies just below it and the fraction is
        // dropped.
        int16_t bar_end;
        // An empty text, 35.5 and a refused text share the end 153, so only this flag tells a
        // refusal.
        bool beep;
    } cases[] = {
        {"", 153, false},
        {"35.5", 153, false},
        {"36", 188, false},
        {"36.3", 208, false},
        {"36.5", 223, false},
        {"36.7", 237, false},
        {"37.2", 272, false},
        {"37.5", 293, false},
        {"37.50", 293, false},
        {" 36.5", 223, false},
        {"+36.5", 223, false},
        {"36.5.", 223, false},
        {"37.6", 153, true},
        {"35.4", 153, true},
        {"35.49", 153, true},
        {"37.51", 153, true},
        {"-", 153, true},
        {".", 153, true},
        {"-36.5", 153, true},
        {".5", 153, true},
        {"x36", 153, true},
        // Texts another program wrote, read as the standard conversion reads them.
        {"3.6e1", 188, false},
        {"0x24", 188, false},
        {"365e-1", 223, false},
        {"0X24.8", 223, false},
        {"36e", 188, false},
        {"inf", 153, true},
        {"nan", 153, true},
        {"9e999", 153, true},
        {"1e-400", 153, true},
    };
    for (const Case& c : cases) {
        uint8_t field[6] = {};
        // Six characters, as in "365e-1", fill the field and leave no terminating zero; a longer
        // text would overrun it in the memcpy.
        ASSERT_LE(std::strlen(c.text), sizeof field) << c.text;
        std::memcpy(field, c.text, std::strlen(c.text));
        // Starts as the opposite of the expected result, so the call has to write the flag in both
        // cases.
        bool out_of_range = !c.beep;
        EXPECT_EQ(bar_end_for_temperature(field, &out_of_range), c.bar_end) << '"' << c.text << '"';
        EXPECT_EQ(out_of_range, c.beep) << '"' << c.text << '"';
    }
}

TEST(BarEnd, TemperatureValueIsTheLeadingNumberOrNone)
{
    struct Case {
        const char* text;
        // No number differs from zero: "-" gives none, but "0x" gives 0.0, since its leading 0 is
        // read alone.
        std::optional<double> value;
    } cases[] = {
        {"36.5", 36.5},
        {" 36", 36.0},
        {"-1", -1.0},
        {"36.5.", 36.5},
        {".5", 0.5},
        {"7x", 7.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"x36", std::nullopt},
        // The standard conversion's exponents, hexadecimal numbers and infinities.
        {"3.6e1", 36.0},
        {"0x24", 36.0},
        {"-0x1p1", -2.0},
        {"1e", 1.0},
        {"0x", 0.0},
        {"0xg", 0.0},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"inf", HUGE_VAL},
        {"-INF", -HUGE_VAL},
        {"9e999", HUGE_VAL},
        {"1e-400", 0.0},
    };
    for (const Case& c : cases) {
        uint8_t field[6] = {};
        ASSERT_LE(std::strlen(c.text), sizeof field) << c.text;
        std::memcpy(field, c.text, std::strlen(c.text));
        // Compared without a tolerance: 36.5 and 0.5 are exact in binary, and 1e-400 is too small
        // for a double and becomes 0.
        EXPECT_EQ(temperature_value(field), c.value) << '"' << c.text << '"';
    }
}

TEST(BarEnd, UnterminatedTextEndsWithItsField)
{
    // Read on into the SEX field, "37.500" would become 37.5009 and lose its bar.
    DayRecord r{};
    std::memcpy(r.temperature_text, "37.500", 6);
    // Two bytes, the digit and its zero, so that a text read too far would end here.
    std::memcpy(r.sex_text, "9", 2);
    bool out_of_range = true;
    EXPECT_EQ(bar_end_for_temperature(r.temperature_text, &out_of_range), 293);
    EXPECT_FALSE(out_of_range);
}

}  // namespace
