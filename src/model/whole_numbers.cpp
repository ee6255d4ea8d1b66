// whole_numbers.cpp: whether a word read as a whole number fits its integer.
#include "model/whole_numbers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool text_is_number(const char *text, double *number)
{
    if (!text)
        return false;
    char *end = nullptr;
    const double read = strtod(text, &end);
    // Nothing readable, as with "" or "a".
    if (end == text)
        return false;
    // strtod skips leading blanks itself, and trailing ones are skipped here.
    while (isspace((unsigned char)*end))
        end++;
    if (*end != '\0')
        return false;
    if (number)
        *number = read;
    return true;
}

bool whole_number_fits(const char *text, long long least, long long most)
{
    if (!text)
        return true;
    // Cleared so that ERANGE comes only from this strtoll, e.g. for "99999999999999999999".
    errno = 0;
    const long long digits = strtoll(text, nullptr, 10);
    if (errno == ERANGE || digits < least || digits > most)
        return false;
    double number = 0;
    // Text such as "1a" or "abc" is judged by its leading digits alone.
    if (!text_is_number(text, &number))
        return true;
    // A NaN compares false.
    return number >= double(least) && number <= double(most);
}
