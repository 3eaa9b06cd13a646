#include "sjis/shift_jis.h"

#include "sjis/converter.h"

namespace {

bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool is_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool is_half_width_kana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// The bytes of the character that starts at text[i]: 1 for a half-width
// kana, 2 for a lead and a trail byte, 0 for anything that opens no character.
size_t character_length(std::string_view text, size_t i)
{
    auto b = static_cast<unsigned char>(text[i]);
    if (is_half_width_kana(b)) return 1;
    if (is_lead_byte(b) && i + 1 < text.size() &&
        is_trail_byte(static_cast<unsigned char>(text[i + 1])))
        return 2;
    return 0;
}

// One character, by its JIS meaning where JIS has it.
bool decode_character(std::string_view character, std::string* out)
{
    return convert_jis_character(character, out) ||
           convert_cp932_run(character, out) == character.size();
}

// Decodes sjis from *at as far as it is sound; *at is left on the first
// byte that opens no character (or at the end).
void decode_sound_part(std::string_view sjis, size_t* at, std::string* utf8)
{
    size_t i = *at;
    while (i < sjis.size()) {
        if (static_cast<unsigned char>(sjis[i]) < 0x80) {
            *utf8 += sjis[i++];
            continue;
        }
        size_t length = character_length(sjis, i);
        if (length == 0 || !decode_character(sjis.substr(i, length), utf8)) break;
        i += length;
    }
    *at = i;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at text[i] (no overlong
// form, no surrogate, nothing past U+10FFFF, no NUL); 0 when there is none.
size_t utf8_length(std::string_view text, size_t i)
{
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return 0;
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; k++)
        if (!is_continuation(static_cast<unsigned char>(text[i + k]))) return 0;
    auto second = static_cast<unsigned char>(text[i + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// How many bytes a lead byte claims, to step over a character Shift JIS
// lacks; 1 for a stray byte.
size_t claimed_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

DecodedText decode_sjis(std::string_view sjis)
{
    DecodedText decoded;
    size_t at = 0;
    decode_sound_part(sjis, &at, &decoded.utf8);
    decoded.sound = at == sjis.size();
    return decoded;
}

std::string decode_sjis_marking(std::string_view sjis)
{
    std::string utf8;
    size_t at = 0;
    for (;;) {
        decode_sound_part(sjis, &at, &utf8);
        if (at == sjis.size()) return utf8;
        utf8 += '?';
        at++;
    }
}

DecodedText decode_cp932(std::string_view cp932)
{
    DecodedText decoded;
    for (;;) {
        cp932.remove_prefix(convert_cp932_run(cp932, &decoded.utf8));
        if (cp932.empty()) return decoded;
        decoded.sound = false;
        decoded.utf8 += cp932.front();
        cp932.remove_prefix(1);
    }
}

bool is_utf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        size_t length = utf8_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

EncodedText encode_sjis(std::string_view utf8)
{
    EncodedText encoded;
    if (!is_utf8(utf8)) {
        encoded.not_utf8 = true;
        return encoded;
    }
    size_t taken = convert_to_cp932_run(utf8, &encoded.sjis);
    if (taken < utf8.size())
        encoded.unconvertible = std::string(utf8.substr(taken, utf8_length(utf8, taken)));
    return encoded;
}

std::string encode_sjis_dropping(std::string_view utf8)
{
    std::string sjis;
    for (;;) {
        utf8.remove_prefix(convert_to_cp932_run(utf8, &sjis));
        if (utf8.empty()) return sjis;
        size_t skipped = claimed_length(static_cast<unsigned char>(utf8.front()));
        if (skipped > utf8.size()) return sjis;  // a sequence cut off at the end
        utf8.remove_prefix(skipped);
    }
}
