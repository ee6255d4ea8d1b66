// utf8_text.h: the characters of the UTF-8 text Tcl hands the core, and
// characters written back as UTF-8.
#pragma once

#include <string>

// The characters (code points) of a NUL-terminated text, in order, read as
// Tcl 8.6 keeps its strings. Tcl writes a character beyond U+FFFF as either
// its four-byte form or a surrogate pair of three-byte forms: both give the
// one character; a surrogate without its other half is one character of
// its own, and C0 80 is U+0000. As Tcl's own reading does, a byte that
// starts no valid sequence (a stray continuation byte, a truncated, other
// overlong or out-of-range form) stands for the Latin-1 character of its
// value, so every text reads, to as many characters as it has bytes at most.
std::u32string utf8_characters(const char *text);
// Appends a character (U+0000 ... U+10FFFF) in the form Tcl keeps it, which
// utf8_characters reads back: U+0000 as C0 80, so that it ends no C string,
// a lone surrogate as its three bytes, the rest as UTF-8; anything beyond
// U+10FFFF appends U+FFFD.
void utf8_append(std::string &out, char32_t character);
