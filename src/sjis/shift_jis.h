// The diary's texts are Shift JIS; what a person types and reads, and the
// files the subcommands write and read, are UTF-8. Every conversion between
// them, in every program and host, is this one.
//
// Shift JIS here is what the PC-98 held: JIS X 0208 in its Shift JIS form,
// with the vendors' extensions that Windows code page 932 also carries (NEC's
// row 13, such as the circled digits 8740h and up, and the IBM rows). A
// double-byte character is read by its JIS meaning first, so 8160h is the
// wave dash U+301C (code page 932 reads it as the full-width tilde U+FF5E),
// 817Ch the minus sign and 8161h the double vertical line; only what JIS
// lacks is read as code page 932 reads it. Bytes below 80h are ASCII, as the
// diary itself treats them (5Ch is the backslash, 7Eh the tilde).
//
// Back to Shift JIS, code page 932 takes both forms of those few characters
// (U+301C and U+FF5E both give 8160h), so every text this side writes comes
// back to its own bytes. The vendors' duplicates (NEC's ≒ at 8790h beside
// JIS's at 81E0h) come back as one of their codes.
#pragma once

#include <string>
#include <string_view>

struct DecodedText {
    std::string utf8;   // the text as far as it is sound
    bool sound = true;  // false when a byte sequence that is not Shift JIS cut it short
};
DecodedText decode_sjis(std::string_view sjis);
// The same for a text shown as it is (the console's output): each byte
// that opens no character stands as '?' and the text goes on after it.
std::string decode_sjis_marking(std::string_view sjis);

// A text of a file in Shift JIS as Windows writes it (code page 932, as
// Excel saves a CSV in Japan), read by code page 932's meanings. A byte that
// opens no character of it is passed on as it is (no UTF-8 then), and sound
// says there was one.
DecodedText decode_cp932(std::string_view cp932);
// Whether the text is UTF-8 throughout (and holds no NUL).
bool is_utf8(std::string_view text);

struct EncodedText {
    std::string sjis;
    // The first character Shift JIS cannot hold, as UTF-8; empty when the
    // whole text converted.
    std::string unconvertible;
    bool not_utf8 = false;  // the text is no UTF-8 (or holds a NUL): nothing converted
};
EncodedText encode_sjis(std::string_view utf8);
// The same for text as it is typed in (input-method commits included): a
// character with no Shift JIS form, or a byte that is no UTF-8, is left out
// on its own and the characters around it still arrive; a sequence cut off
// at the end is left out.
std::string encode_sjis_dropping(std::string_view utf8);
