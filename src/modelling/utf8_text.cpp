// utf8_text.cpp: reading UTF-8 text character by character, and writing
// characters as UTF-8.
#include "modelling/utf8_text.h"

namespace {

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character of the well-formed sequence at bytes, and its length; a
// length of 0 when none starts there. The terminating NUL is never a
// continuation byte, so no read passes it.
char32_t sequence_at(const unsigned char *bytes, int *length)
{
    *length = 0;
    const unsigned char lead = bytes[0];
    // C0 80 is how Tcl keeps U+0000 inside its strings: NUL, the only
    // overlong form it writes.
    if (lead == 0xC0 && bytes[1] == 0x80) {
        *length = 2;
        return 0;
    }
    int continuations;
    char32_t character, least;
    if (lead >= 0xC2 && lead <= 0xDF)
        continuations = 1, character = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        continuations = 2, character = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        continuations = 3, character = lead & 0x07, least = 0x10000;
    else
        return 0;
    for (int k = 1; k <= continuations; k++) {
        if (!is_continuation(bytes[k]))
            return 0;
        character = (character << 6) | (bytes[k] & 0x3F);
    }
    if (character < least || character > 0x10FFFF)
        return 0;
    *length = continuations + 1;
    return character;
}

bool is_high_surrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u32string utf8_characters(const char *text)
{
    std::u32string characters;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    while (*bytes) {
        int length;
        char32_t character = sequence_at(bytes, &length);
        // A surrogate without its other half stays one character, as Tcl
        // 8.6 reads it: it maps to no glyph.
        if (is_high_surrogate(character)) {
            int low_length;
            const char32_t low = sequence_at(bytes + length, &low_length);
            if (is_low_surrogate(low)) {
                character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
                length += low_length;
            }
        }
        if (length == 0) {
            character = *bytes;
            length = 1;
        }
        characters.push_back(character);
        bytes += length;
    }
    return characters;
}

void utf8_append(std::string &out, char32_t character)
{
    if (character > 0x10FFFF)
        character = 0xFFFD;
    if (character == 0) {
        out += "\xC0\x80";
    } else if (character < 0x80) {
        out += char(character);
    } else if (character < 0x800) {
        out += char(0xC0 | (character >> 6));
        out += char(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += char(0xE0 | (character >> 12));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    } else {
        out += char(0xF0 | (character >> 18));
        out += char(0x80 | ((character >> 12) & 0x3F));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    }
}
