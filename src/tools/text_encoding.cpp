/*
 * Converts text between Shift JIS and UTF-8 through iconv descriptors that are opened once and
 * shared by later calls. decode_sjis goes character by character and stops at the first bad one,
 * while decode_cp932 converts in bulk and carries on past bad bytes; both then clear sound.
 * encode_sjis stops at the first character that has no CP932 form and reports it.
 */
#include "tools/text_encoding.h"

#include <glib.h>
#include <iconv.h>

#include <cerrno>

namespace {

iconv_t open_converter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // g_error ends the process, so callers get a usable descriptor.
    if (cd == reinterpret_cast<iconv_t>(-1)) g_error("iconv cannot convert %s to %s", from, to);
    return cd;
}

iconv_t jis_to_utf8()
{
    static iconv_t cd = open_converter("UTF-8", "SHIFT_JIS");
    return cd;
}
iconv_t cp932_to_utf8()
{
    static iconv_t cd = open_converter("UTF-8", "CP932");
    return cd;
}
iconv_t utf8_to_cp932()
{
    static iconv_t cd = open_converter("CP932", "UTF-8");
    return cd;
}

// Converts all of in; false on a sequence the converter refuses, with *in
// left on it. out grows as needed.
bool convert(iconv_t cd, std::string_view* in, std::string* out)
{
    // Puts the shared descriptor back in its initial state, whatever the previous call left.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in->data());
    size_t source_left = in->size();
    while (source_left > 0) {
        char buffer[256];
        char* target = buffer;
        size_t target_left = sizeof buffer;
        size_t result = iconv(cd, &source, &source_left, &target, &target_left);
        out->append(buffer, sizeof buffer - target_left);
        // E2BIG only means the 256-byte buffer is full: its content is already appended and the
        // loop goes on. A refused or cut-off sequence ends the conversion, with the part before it
        // kept in out.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            *in = std::string_view(source, source_left);
            return false;
        }
    }
    *in = {};
    return true;
}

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
    std::string_view in = character;
    // The order matters where the two tables differ: 0x81 0x60 is a wave dash in JIS but a
    // fullwidth tilde in CP932. A refused character adds nothing to out, so the second try starts
    // clean.
    if (convert(jis_to_utf8(), &in, out)) return true;
    in = character;
    return convert(cp932_to_utf8(), &in, out);
}

}  // namespace

DecodedText decode_sjis(std::string_view sjis)
{
    DecodedText decoded;
    for (size_t i = 0; i < sjis.size();) {
        // ASCII bypasses the converter, as JIS reads 0x5C as a yen sign rather than a backslash.
        if (static_cast<unsigned char>(sjis[i]) < 0x80) {
            decoded.utf8 += sjis[i++];
            continue;
        }
        size_t length = character_length(sjis, i);
        if (length == 0 || !decode_character(sjis.substr(i, length), &decoded.utf8)) {
            decoded.sound = false;
            break;
        }
        i += length;
    }
    return decoded;
}

DecodedText decode_cp932(std::string_view cp932)
{
    DecodedText decoded;
    std::string_view in = cp932;
    // On failure in starts at the refused byte, so it is not empty. That byte is copied unchanged
    // and conversion resumes behind it.
    while (!convert(cp932_to_utf8(), &in, &decoded.utf8)) {
        decoded.sound = false;
        decoded.utf8 += in.front();
        in.remove_prefix(1);
    }
    return decoded;
}

bool is_utf8(std::string_view text)
{
    // A NUL byte within the text also makes this false.
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

EncodedText encode_sjis(std::string_view utf8)
{
    EncodedText encoded;
    const gchar* end;
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), &end)) {
        encoded.not_utf8 = true;
        return encoded;
    }
    std::string_view in = utf8;
    if (!convert(utf8_to_cp932(), &in, &encoded.sjis)) {
        // The text was validated above, so the step to the next character stays inside it.
        const char* next = g_utf8_next_char(in.data());
        encoded.unconvertible = std::string(in.data(), next);
    }
    return encoded;
}
