// utf8_text.h: the characters of the UTF-8 text Tcl hands the core, and
// characters written back as UTF-8.
#pragma once

#include <string>

// The characters (code points) of a NUL-terminated text, in order. Tcl
// writes a character beyond U+FFFF as either its four-byte form or a
// surrogate pair of three-byte forms: both give the one character. As
// Tcl's own reading does, a byte that starts no valid sequence (a stray
// continuation byte, a truncated, overlong or out-of-range form, a lone
// surrogate) stands for the Latin-1 character of its value, so every
// text reads, to as many characters as it has bytes at most.
std::u32string utf8_characters(const char *text);
// Appends the UTF-8 form of a character (U+0000 ... U+10FFFF, no
// surrogate; anything else appends U+FFFD).
void utf8_append(std::string &out, char32_t character);
