/*
 * Converts text through iconv in three directions, each with its own descriptor, opened on first
 * use and kept open afterwards. The public functions pick a descriptor and share one loop, which
 * appends to the caller's string and counts the input bytes taken.
 */
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "sjis/converter.h"

namespace {

iconv_t open_converter(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open signals failure with -1, not null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "iconv cannot convert %s to %s\n", from, to);
        std::abort();
    }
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

// Converts in as far as the converter takes it; out grows as needed.
size_t convert(iconv_t cd, std::string_view in, std::string* out)
{
    // Descriptors are reused, so this puts the conversion state back to its start.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    size_t source_left = in.size();
    while (source_left > 0) {
        char buffer[256];
        char* target = buffer;
        size_t target_left = sizeof buffer;
        size_t result = iconv(cd, &source, &source_left, &target, &target_left);
        // Appended before the error check, so output made ahead of a bad byte is kept.
        out->append(buffer, sizeof buffer - target_left);
        // E2BIG only means the buffer filled: 300 ASCII bytes take two passes, 256 then 44.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - source_left;
}

}  // namespace

bool convert_jis_character(std::string_view character, std::string* utf8)
{
    return convert(jis_to_utf8(), character, utf8) == character.size();
}

size_t convert_cp932_run(std::string_view in, std::string* utf8)
{
    return convert(cp932_to_utf8(), in, utf8);
}

size_t convert_to_cp932_run(std::string_view utf8, std::string* cp932)
{
    return convert(utf8_to_cp932(), utf8, cp932);
}
