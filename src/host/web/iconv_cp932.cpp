// wasi-libc's iconv knows no Shift JIS: the program's two conversions,
// CP932 to UTF-8 and back, through the tables the native build made with
// glibc's own CP932 (make_sjis_table.cpp), so the page converts as the
// desktop does, character for character.
#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cstdint>

#include "host/web/sjis_table.h"

namespace {

enum class Direction { to_utf8, from_utf8 };

struct Converter {
    Direction direction;
};

Converter to_utf8{Direction::to_utf8};
Converter from_utf8{Direction::from_utf8};

bool names_cp932(const char* name)
{
    return strcasecmp(name, "CP932") == 0 || strcasecmp(name, "SHIFT_JIS") == 0 ||
           strcasecmp(name, "SJIS") == 0;
}

bool names_utf8(const char* name)
{
    return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

// The UTF-8 bytes of code point, into out; their count.
size_t encode_utf8(uint32_t code, char out[4])
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | code >> 12);
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

// The code point of the UTF-8 sequence at in (of at most left bytes) and its
// length; 0 when it is cut off, -1 when it is no UTF-8.
int decode_utf8(const unsigned char* in, size_t left, uint32_t* code)
{
    unsigned char lead = in[0];
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : -1;
    if (length < 0 || lead > 0xF4) return -1;
    if (static_cast<size_t>(length) > left) return 0;
    uint32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; i++) {
        if ((in[i] & 0xC0) != 0x80) return -1;
        value = value << 6 | (in[i] & 0x3F);
    }
    *code = value;
    return length;
}

// The code point of the CP932 character at in, and its length (0: cut off,
// -1: none).
int decode_cp932(const unsigned char* in, size_t left, uint32_t* code)
{
    uint16_t single = cp932_single_byte[in[0]];
    if (single != CP932_NONE) {
        *code = single;
        return 1;
    }
    if (in[0] < CP932_FIRST_LEAD || in[0] > CP932_LAST_LEAD) return -1;
    if (left < 2) return 0;
    if (in[1] < CP932_FIRST_TRAIL || in[1] > CP932_LAST_TRAIL) return -1;
    uint16_t pair = cp932_double_byte[(in[0] - CP932_FIRST_LEAD) * CP932_TRAILS +
                                      (in[1] - CP932_FIRST_TRAIL)];
    if (pair == CP932_NONE) return -1;
    *code = pair;
    return 2;
}

// The CP932 bytes of code point, or 0 when it has none.
size_t encode_cp932(uint32_t code, char out[2])
{
    if (code > 0xFFFF) return 0;
    const UnicodeToCp932* end = unicode_to_cp932 + unicode_to_cp932_count;
    const UnicodeToCp932* found = std::lower_bound(
        unicode_to_cp932, end, code,
        [](const UnicodeToCp932& entry, uint32_t key) { return entry.unicode < key; });
    if (found == end || found->unicode != code) return 0;
    if (found->cp932 < 0x100) {
        out[0] = static_cast<char>(found->cp932);
        return 1;
    }
    out[0] = static_cast<char>(found->cp932 >> 8);
    out[1] = static_cast<char>(found->cp932 & 0xFF);
    return 2;
}

size_t fail(int error)
{
    errno = error;
    return static_cast<size_t>(-1);
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from)
{
    if (names_utf8(to) && names_cp932(from)) return &to_utf8;
    if (names_cp932(to) && names_utf8(from)) return &from_utf8;
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

int iconv_close(iconv_t) { return 0; }

size_t iconv(iconv_t handle, char** __restrict in, size_t* __restrict in_left,
             char** __restrict out, size_t* __restrict out_left)
{
    if (!in || !*in) return 0;  // no shift state to reset
    auto* converter = static_cast<Converter*>(handle);
    while (*in_left > 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*in);
        uint32_t code = 0;
        char encoded[4];
        size_t length = 0;
        int taken;
        if (converter->direction == Direction::to_utf8) {
            taken = decode_cp932(bytes, *in_left, &code);
            if (taken > 0) length = encode_utf8(code, encoded);
        } else {
            taken = decode_utf8(bytes, *in_left, &code);
            if (taken > 0) {
                length = encode_cp932(code, encoded);
                if (length == 0) return fail(EILSEQ);
            }
        }
        if (taken == 0) return fail(EINVAL);
        if (taken < 0) return fail(EILSEQ);
        if (length > *out_left) return fail(E2BIG);
        memcpy(*out, encoded, length);
        *out += length;
        *out_left -= length;
        *in += taken;
        *in_left -= static_cast<size_t>(taken);
    }
    return 0;
}
}
