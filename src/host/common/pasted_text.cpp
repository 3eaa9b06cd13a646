/*
 * Filters the text byte by byte, dropping ASCII control codes.
 */
#include "host/common/pasted_text.h"

std::string pasted_text(const char* utf8)
{
    std::string out;
    for (const char* c = utf8; *c; c++) {
        auto b = static_cast<unsigned char>(*c);
        // Bytes of multibyte UTF-8 characters are 0x80 or more, so they pass whole; as signed
        // chars they could compare below 0x20.
        if (b >= 0x20 && b != 0x7F) out += *c;
    }
    return out;
}
