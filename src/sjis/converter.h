// The converter under the Shift JIS module (shift_jis.h), the one part a
// platform provides: iconv's tables where the C library has them
// (converter_iconv.cpp). The module above it decides which character is
// read how; this only converts.
#pragma once

#include <string>
#include <string_view>

// Appends the meaning of one double-byte character by JIS X 0208 alone;
// false when JIS has none.
bool convert_jis_character(std::string_view character, std::string* utf8);
// Converts a run of code page 932 bytes to UTF-8, or UTF-8 to code page 932,
// as far as it goes; returns how many bytes of in were taken (all of them,
// or up to the first that opens no character the target can hold).
size_t convert_cp932_run(std::string_view in, std::string* utf8);
size_t convert_to_cp932_run(std::string_view utf8, std::string* cp932);
