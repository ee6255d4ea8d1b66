// Tests of the line tokenizer shared by the native file and preferences readers.
#include "model/file_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case holds an input line, the newline_escapes flag and word limit passed to tokenize_line,
// the return value it must give and the words it must produce. The result equals the word count
// except when the line holds more than max words. In that case the result is -1 and only the first
// max words are kept.
struct TokenCase {
    const char *name;
    const char *line;
    bool newline_escapes;
    int max;
    int result;
    std::vector<std::string> words;
};

// In "quote closed by the line end" the line feed ends the quoted word "abc def", and the quote
// after xyz stays inside that word. In "newline escapes", \\n stays a backslash followed by n,
// because the escaped backslash is read first.
const TokenCase kCases[] = {
    {"separators", "a b\tc\r\n", false, 30, 3, {"a", "b", "c"}},
    {"empty line", "", false, 30, 0, {}},
    {"blank crlf line", "  \t\r\n", false, 30, 0, {}},
    {"quoted text with escapes", "name \"box \\\"one\\\" \\\\ two\"\n", false, 30, 2,
     {"name", "box \"one\" \\ two"}},
    {"empty quoted text", "a \"\" b", false, 30, 3, {"a", "", "b"}},
    {"quote closed by the line end", "\"abc def\nxyz\"\n", false, 30, 2, {"abc def", "xyz\""}},
    {"quote closed by the end", "\"abc\\", false, 30, 1, {"abc"}},
    {"word right after a quote", "\"abc\"def", false, 30, 2, {"abc", "def"}},
    {"backslash outside quotes is kept", "a\\b c", false, 30, 2, {"a\\b", "c"}},
    {"escaped line feed is literal", "\"a\\\nb\"", false, 30, 1, {"a\nb"}},
    {"exactly max words", "a b c", false, 3, 3, {"a", "b", "c"}},
    {"more than max words", "a b c d", false, 3, -1, {"a", "b", "c"}},
    {"n and r plain without newline escapes", "\"a\\nb\\rc\"", false, 30, 1, {"anbrc"}},
    {"newline escapes", "k \"a\\nb\\rc\\\\n\"\n", true, 30, 2, {"k", "a\nb\rc\\n"}},
    {"newline escapes only in quotes", "a\\n", true, 30, 1, {"a\\n"}},
};

TEST(Tokenizer, SplitsLinesByTheQuoteAndEscapeRules)
{
    for (const TokenCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own writable copy of the line, because tokenize_line takes a char
        // pointer and each case starts from the untouched text.
        std::string line = c.line;
        // The array has 30 slots and no case uses a max above 30, so the tokenizer can never write
        // past the array.
        char *words[30] = {};
        // Starting at -99 shows whether tokenize_line writes count; the blank cases must set it to
        // 0.
        int count = -99;
        EXPECT_EQ(tokenize_line(&line[0], &count, words, c.max, c.newline_escapes), c.result);
        ASSERT_EQ(count, (int)c.words.size());
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(c.words[i], words[i]) << "word " << i;
            // Words are split in place.
            EXPECT_GE(words[i], &line[0]);
            // The bound is one past size, so a word that points at the string's terminating null
            // still passes.
            EXPECT_LT(words[i], &line[0] + line.size() + 1);
        }
    }
}

} // namespace
