// Reading UTF-8 text character by character as Tcl hands it, damaged text
// included, and writing characters back.
#include "modelling/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Text, CharactersOfText)
{
    struct Row {
        const char *name;
        const char *text;
        std::u32string characters;
    } rows[] = {
        {"ASCII", "Ab 1", U"Ab 1"},
        {"two and three bytes", "\xC3\xA9\xC3\x9F\xE2\x82\xAC", U"\u00E9\u00DF\u20AC"},
        {"four bytes", "a\xF0\x9F\x98\x80", U"a\U0001F600"},
        {"a surrogate pair, Tcl's form", "\xED\xA0\xBD\xED\xB8\x80!", U"\U0001F600!"},
        // Each byte of what starts no valid sequence is its Latin-1 character.
        {"a Latin-1 byte", "caf\xE9", U"caf\u00E9"},
        {"a stray continuation byte", "\x80" "a", U"\u0080a"},
        {"cut short at the end", "a\xE2\x82", U"a\u00E2\u0082"},
        {"cut short by a new character", "\xC3" "a", U"\u00C3a"},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", U"\u00C0\u00AF\u00E0\u0080\u00AF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},
        // As Tcl 8.6 keeps them: a NUL in its two bytes, and a surrogate
        // without its other half, one character each.
        {"NUL, Tcl's form", "A\xC0\x80" "B", std::u32string{U'A', 0, U'B'}},
        {"a lone high surrogate", "\xED\xA0\xBD" "a", std::u32string{0xD83D, U'a'}},
        {"a lone low surrogate", "\xED\xB8\x80", std::u32string{0xDE00}},
        {"a high surrogate before a high one", "\xED\xA0\x80\xED\xA0\xBD\xED\xB8\x80",
         std::u32string{0xD800, 0x1F600}},
        {"C0 before anything but 80", "\xC0\x81", U"\u00C0\u0081"},
        {"empty", "", U""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utf8_characters(row.text), row.characters);
    }
}

TEST(Utf8Text, WrittenCharactersReadBack)
{
    const std::u32string characters = U"A\u00E9\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
    std::string text;
    for (char32_t character : characters)
        utf8_append(text, character);
    EXPECT_EQ(text, "A\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(utf8_characters(text.c_str()), characters);
    // NUL and lone surrogates in Tcl's forms, which end no C string and
    // read back as they were.
    const std::u32string tcl_only{0, U'x', 0xD800, U'y', 0xDFFF, 0};
    std::string tcl_text;
    for (char32_t character : tcl_only)
        utf8_append(tcl_text, character);
    EXPECT_EQ(tcl_text, "\xC0\x80x\xED\xA0\x80y\xED\xBF\xBF\xC0\x80");
    EXPECT_EQ(utf8_characters(tcl_text.c_str()), tcl_only);
    // Beyond Unicode: the replacement character.
    std::string replaced;
    utf8_append(replaced, 0x110000);
    EXPECT_EQ(replaced, "\xEF\xBF\xBD");
}

} // namespace
