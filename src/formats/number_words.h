// number_words.h: numbers of text formats that stand as words of their own.
#pragma once

#include "model/file_text.h"

#include <string>

// The number at the start of text (white space skipped), read only when it
// is the whole word: a blank, a line end or the end of the text follows it.
// "1.5.3" or "2x" is no number here, where the plain scan would read 1.5
// or 2 and leave the rest to be taken for the next value. Results: as
// number_scan_float / number_scan_whole (model/file_text.h), None for a
// number run into other text; *end (may be NULL) is set after the number,
// or to text when none was read.
NumberScan number_word_float(const char *text, float *value, const char **end = nullptr);
NumberScan number_word_whole(const char *text, long long *value, const char **end = nullptr);

// The word at the start of text (white space skipped), at most 40
// characters of it, for a note that quotes what could not be read.
std::string word_quoted(const char *text);

// Whether only blanks and line ends are left in text.
bool only_blanks(const char *text);
