// Shift JIS <-> JIS X 0208, and the byte ranges of Shift JIS.
#pragma once

#include <cstdint>

// Turns two-byte Shift JIS characters into JIS X 0208 codes and back, and packs either width of
// character into text plane words. The conversions check no ranges, so bytes must first pass the
// lead and trail tests. Everything is constexpr, letting the static_asserts prove sample round
// trips at build time.
constexpr bool is_sjis_lead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool is_sjis_trail(uint8_t b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The standard conversion, in 8-bit arithmetic: 889Fh gives 3021h, 82A0h 2422h.
constexpr uint16_t sjis_to_jis(uint8_t s1, uint8_t s2)
{
    uint8_t j1 = static_cast<uint8_t>(s1 <= 0x9F ? s1 - 0x71 : s1 - 0xB1);
    j1 = static_cast<uint8_t>(2 * j1 + 1);
    // Trail bytes skip 7Fh; closing that gap makes each row's 94 cells contiguous.
    if (s2 > 0x7F) s2 = static_cast<uint8_t>(s2 - 1);
    uint8_t j2;
    // One lead byte covers two rows: trails from 9Fh up, now 9Eh, belong to the second, even one.
    if (s2 >= 0x9E) {
        j2 = static_cast<uint8_t>(s2 - 0x7D);
        j1 = static_cast<uint8_t>(j1 + 1);
    } else {
        j2 = static_cast<uint8_t>(s2 - 0x1F);
    }
    return static_cast<uint16_t>(j1 << 8 | j2);
}

constexpr uint16_t jis_to_sjis(uint16_t jis)
{
    uint8_t j1 = static_cast<uint8_t>(jis >> 8), j2 = static_cast<uint8_t>(jis);
    uint8_t s1 = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    uint8_t s2 = static_cast<uint8_t>((j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E);
    return static_cast<uint16_t>(s1 << 8 | s2);
}

static_assert(sjis_to_jis(0x88, 0x9F) == 0x3021);
static_assert(sjis_to_jis(0x82, 0xA0) == 0x2422);
static_assert(jis_to_sjis(0x3021) == 0x889F);
static_assert(jis_to_sjis(0x2422) == 0x82A0);
static_assert(jis_to_sjis(sjis_to_jis(0x81, 0x60)) == 0x8160);

// Character words of the text plane (see machine.h).
constexpr uint16_t text_word_single(uint8_t code) { return code; }
constexpr uint16_t text_word_left(uint16_t jis)
{
    // Cell high, row less 20h low, leaving bit 7 free to mark the right half: 3021h gives 2110h,
    // then 2190h.
    return static_cast<uint16_t>((jis & 0xFF) << 8 | ((jis >> 8) - 0x20));
}
constexpr uint16_t text_word_right(uint16_t jis) { return text_word_left(jis) | 0x80; }
constexpr bool text_word_is_double(uint16_t w) { return (w >> 8) != 0 && (w & 0xFF) != 0; }
constexpr bool text_word_is_right(uint16_t w) { return text_word_is_double(w) && (w & 0x80); }
constexpr uint16_t text_word_jis(uint16_t w)
{
    return static_cast<uint16_t>((((w & 0x7F) + 0x20) << 8) | (w >> 8));
}
