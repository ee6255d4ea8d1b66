// whole_numbers.h: whether a word that is read as a whole number fits the
// integer it is stored in, rather than wrapping.
#pragma once

// Whether the whole text is one number as strtod reads one, blanks around
// it allowed ("1e5", "-inf" and "nan" are; "", "a" and "1a" are not); the
// number into *number when it is not NULL.
bool text_is_number(const char *text, double *number);

// Whether text, read as atoi reads it (leading decimal digits, "1.5" is 1,
// "abc" 0), gives a value from least to most without wrapping; when the
// whole text is a number (as strtod reads one), that number must lie there
// too, so "4294967298", "1e39" and "nan" are refused where "1.5" and "abc"
// pass. NULL passes (it reads as 0).
bool whole_number_fits(const char *text, long long least, long long most);
