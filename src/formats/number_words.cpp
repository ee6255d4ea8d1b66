// Numbers that stand as words of their own in text formats.
#include "formats/number_words.h"

#include <cstring>

namespace {

const char kBlanks[] = " \t\r\n\f\v";

// A word ends at the text's terminator or at any of the blanks.
bool ends_word(char c)
{
    return c == '\0' || strchr(kBlanks, c) != nullptr;
}

// Runs scan, then turns a Read into None unless a blank or the text's end follows; for "2x" the
// scan stops at 'x', so *value keeps its old value and *end gets text.
template <typename T, typename Scan>
NumberScan scan_word(const char *text, T *value, const char **end, Scan scan)
{
    T read;
    const char *after = text;
    NumberScan scanned = scan(text, &read, &after);
    if (scanned == NumberScan::Read && !ends_word(*after))
        scanned = NumberScan::None;
    if (scanned == NumberScan::Read)
        *value = read;
    if (end)
        *end = scanned == NumberScan::Read ? after : text;
    return scanned;
}

} // namespace

NumberScan number_word_float(const char *text, float *value, const char **end)
{
    return scan_word(text, value, end, [](const char *t, float *v, const char **e) {
        return number_scan_float(t, v, e);
    });
}

NumberScan number_word_whole(const char *text, long long *value, const char **end)
{
    return scan_word(text, value, end, [](const char *t, long long *v, const char **e) {
        return number_scan_whole(t, v, e);
    });
}

std::string word_quoted(const char *text)
{
    text += strspn(text, kBlanks);
    const size_t length = strcspn(text, kBlanks);
    // A longer word is cut to its first 40 characters and marked with "...".
    if (length > 40)
        return "'" + std::string(text, 40) + "...'";
    return "'" + std::string(text, length) + "'";
}

bool only_blanks(const char *text)
{
    // Skips the blanks, so an empty text also gives true.
    return text[strspn(text, kBlanks)] == '\0';
}
