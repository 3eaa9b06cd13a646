// One character at a time through iconv, so that a character CP932 lacks
// (an emoji, a rare kanji) drops alone instead of ending the conversion.
#include "host/common/sjis_text.h"

#include <iconv.h>

#include <cstring>

namespace {

// Length of the UTF-8 sequence a lead byte opens; 1 for a stray byte.
size_t utf8_sequence_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

iconv_t utf8_to_cp932()
{
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    return cd;
}

// Appends the CP932 form of one UTF-8 character; false when it has none.
bool convert_one(iconv_t cd, const char* character, size_t length, std::string& out)
{
    char buffer[8];
    char* in = const_cast<char*>(character);
    size_t in_left = length;
    char* o = buffer;
    size_t o_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per character
    if (iconv(cd, &in, &in_left, &o, &o_left) == static_cast<size_t>(-1) || in_left != 0)
        return false;
    out.append(buffer, sizeof buffer - o_left);
    return true;
}

}  // namespace

std::string sjis_from_utf8(const char* utf8)
{
    std::string out;
    iconv_t cd = utf8_to_cp932();
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    size_t total = std::strlen(utf8);
    for (size_t at = 0; at < total;) {
        size_t length = utf8_sequence_length(static_cast<unsigned char>(utf8[at]));
        if (at + length > total) break;  // a cut-off sequence at the end
        convert_one(cd, utf8 + at, length, out);
        at += length;
    }
    return out;
}

std::string pasted_text(const char* utf8)
{
    std::string out;
    for (const char* c = utf8; *c; c++) {
        auto b = static_cast<unsigned char>(*c);
        if (b >= 0x20 && b != 0x7F) out += *c;
    }
    return out;
}
