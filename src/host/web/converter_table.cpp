// The Shift JIS module's converter in the page (sjis/converter.h): wasi-libc's
// iconv knows no Shift JIS, so the conversions run over glibc's own tables,
// made by the native build (make_sjis_table.cpp): the page converts as the
// desktop does, character for character.
#include <algorithm>
#include <cstdint>

#include "host/web/sjis_table.h"
#include "sjis/converter.h"

namespace {

void append_utf8(uint32_t code, std::string* out)
{
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | code >> 6));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | code >> 12));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The code point of the UTF-8 character at the start of in, and its length;
// 0 when in does not start with a whole UTF-8 character.
size_t read_utf8(std::string_view in, uint32_t* code)
{
    auto lead = static_cast<unsigned char>(in[0]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || length > in.size()) return 0;
    uint32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; i++) {
        auto next = static_cast<unsigned char>(in[i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    *code = value;
    return length;
}

uint16_t double_byte(const uint16_t* table, std::string_view in)
{
    if (in.size() < 2) return CP932_NONE;
    auto lead = static_cast<unsigned char>(in[0]), trail = static_cast<unsigned char>(in[1]);
    if (lead < CP932_FIRST_LEAD || lead > CP932_LAST_LEAD || trail < CP932_FIRST_TRAIL ||
        trail > CP932_LAST_TRAIL)
        return CP932_NONE;
    return table[(lead - CP932_FIRST_LEAD) * CP932_TRAILS + (trail - CP932_FIRST_TRAIL)];
}

// The CP932 bytes of code point, or CP932_NONE.
uint16_t cp932_of(uint32_t code)
{
    if (code > 0xFFFF) return CP932_NONE;
    const UnicodeToCp932* end = unicode_to_cp932 + unicode_to_cp932_count;
    const UnicodeToCp932* found = std::lower_bound(
        unicode_to_cp932, end, code,
        [](const UnicodeToCp932& entry, uint32_t key) { return entry.unicode < key; });
    return found != end && found->unicode == code ? found->cp932 : CP932_NONE;
}

}  // namespace

bool convert_jis_character(std::string_view character, std::string* utf8)
{
    uint16_t code = character.size() == 2 ? double_byte(jis_double_byte, character) : CP932_NONE;
    if (code == CP932_NONE) return false;
    append_utf8(code, utf8);
    return true;
}

size_t convert_cp932_run(std::string_view in, std::string* utf8)
{
    size_t taken = 0;
    while (taken < in.size()) {
        std::string_view rest = in.substr(taken);
        uint16_t code = cp932_single_byte[static_cast<unsigned char>(rest[0])];
        size_t length = 1;
        if (code == CP932_NONE) {
            code = double_byte(cp932_double_byte, rest);
            length = 2;
        }
        if (code == CP932_NONE) break;
        append_utf8(code, utf8);
        taken += length;
    }
    return taken;
}

size_t convert_to_cp932_run(std::string_view utf8, std::string* cp932)
{
    size_t taken = 0;
    while (taken < utf8.size()) {
        uint32_t code = 0;
        size_t length = read_utf8(utf8.substr(taken), &code);
        uint16_t bytes = length ? cp932_of(code) : CP932_NONE;
        if (bytes == CP932_NONE) break;
        if (bytes >= 0x100) cp932->push_back(static_cast<char>(bytes >> 8));
        cp932->push_back(static_cast<char>(bytes & 0xFF));
        taken += length;
    }
    return taken;
}
