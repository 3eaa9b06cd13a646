// The temperature scale of a day's record: the temperatures a bar can show
// and where its bar_end lies. The diary's graph, its field edit, the import
// and the chart all take it from here; nothing else knows the scale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "month/month_format.h"

// The scale, in graphics x: 35.5 degrees at BAR_START, 70 dots a degree, up
// to 37.5 degrees at BAR_FULL. A record's bar_end is where its bar ends.
constexpr int16_t BAR_START = 153;  // also the bar_end of a day without a bar
constexpr int16_t BAR_FULL = 293;
constexpr float LOWEST_TEMPERATURE = 35.5f;
constexpr float HIGHEST_TEMPERATURE = 37.5f;
constexpr float DOTS_PER_DEGREE = 70.0f;
static_assert(BAR_START + (HIGHEST_TEMPERATURE - LOWEST_TEMPERATURE) * DOTS_PER_DEGREE == BAR_FULL);
// The same ends in hundredths of a degree, as the chart and the shift rule count.
constexpr int LOWEST_HUNDREDTHS = 3550;
constexpr int HIGHEST_HUNDREDTHS = 3750;
static_assert(LOWEST_HUNDREDTHS == LOWEST_TEMPERATURE * 100);
static_assert(HIGHEST_HUNDREDTHS == HIGHEST_TEMPERATURE * 100);

// The scale's readings of a text are inline, so that the subcommands writing
// month files give a day exactly the bar the diary gives it without linking
// the screen.

// The temperature a text stands for: its leading number as the standard
// conversion (strtod) reads it, blanks and a sign first, decimal with an
// exponent, hexadecimal after 0x, or an infinity; but in any locale and no
// further than the field's 6 bytes, so a damaged record without its
// terminator is safe; nullopt when the text does not begin with a number.
// The editor lets only digits, the point and the minus sign be typed, so
// only a file written elsewhere holds the rest.
inline std::optional<double> temperature_value(const uint8_t* text)
{
    size_t size = sizeof(DayRecord::temperature_text);
    if (const void* end = std::memchr(text, 0, size))
        size = static_cast<size_t>(static_cast<const uint8_t*>(end) - text);
#if defined(__wasi__)
    // libc++ 19 has no from_chars for double; wasi-libc has the C locale alone,
    // so its strtod reads a bounded copy just as.
    char copy[sizeof(DayRecord::temperature_text) + 1] = {};
    std::memcpy(copy, text, size);
    char* stop = copy;
    double read = std::strtod(copy, &stop);
    if (stop == copy) return std::nullopt;
    return read;
#else
    const char* p = reinterpret_cast<const char*>(text);
    const char* const end = p + size;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) p++;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p < end && (*p == '+' || *p == '-')) return std::nullopt;
    double value = 0;
    std::from_chars_result read{end, std::errc::invalid_argument};
    bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hex) read = std::from_chars(p + 2, end, value, std::chars_format::hex);
    // Without a hexadecimal digit after it, "0x" is the number 0.
    if (read.ec == std::errc::invalid_argument) read = std::from_chars(p, end, value);
    if (read.ec == std::errc::invalid_argument) return std::nullopt;
    if (read.ec == std::errc::result_out_of_range) {
        // As strtod: too large is infinite, too small is 0.
        bool tiny = std::string_view(p, static_cast<size_t>(read.ptr - p)).find_first_of("-") !=
                    std::string_view::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
#endif
}

// bar_end for a temperature text: BAR_START..BAR_FULL, BAR_START outside
// 35.5..37.5 (then *out_of_range is set: the diary beeps) and for an empty text.
inline int16_t bar_end_for_temperature(const uint8_t* text, bool* out_of_range)
{
    *out_of_range = false;
    if (text[0] == 0) return BAR_START;
    std::optional<double> t = temperature_value(text);
    if (!t || !(*t >= LOWEST_TEMPERATURE && *t <= HIGHEST_TEMPERATURE)) {
        *out_of_range = true;
        return BAR_START;
    }
    return static_cast<int16_t>((*t - LOWEST_TEMPERATURE) * DOTS_PER_DEGREE + BAR_START);
}
