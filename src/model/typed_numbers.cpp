// typed_numbers.cpp: reading a number as it was typed.
#include "model/typed_numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from text; where they end into *end. Results: how many.
int skip_digits(const char *text, const char **end)
{
    int count = 0;
    while (is_digit(text[count]))
        count++;
    *end = text + count;
    return count;
}

} // namespace

bool text_is_number(const char *text, double *number)
{
    if (!text)
        return false;
    char *end = nullptr;
    const double read = strtod(text, &end);
    if (end == text)
        return false;
    while (isspace((unsigned char)*end))
        end++;
    if (*end != '\0')
        return false;
    if (number)
        *number = read;
    return true;
}

bool typed_whole_number(const char *text, long long least, long long most, long long *value,
                        Blanks blanks)
{
    if (!text)
        return false;
    if (blanks == Blanks::Around)
        while (isspace((unsigned char)*text))
            text++;
    const char *at = text + (*text == '-' || *text == '+');
    const char *end = nullptr;
    if (!skip_digits(at, &end))
        return false;
    if (blanks == Blanks::Around)
        while (isspace((unsigned char)*end))
            end++;
    if (*end != '\0')
        return false;
    errno = 0;
    const long long read = strtoll(text, nullptr, 10);
    if (errno == ERANGE || read < least || read > most)
        return false;
    if (value)
        *value = read;
    return true;
}

bool typed_real_number(const char *text, double *value)
{
    if (!text)
        return false;
    // The form first: strtod would also take blanks, hexadecimal, "nan"
    // and "inf", and read "1e" as 1.
    const char *at = text + (*text == '-' || *text == '+');
    int digits = skip_digits(at, &at);
    if (*at == '.')
        digits += skip_digits(at + 1, &at);
    if (!digits)
        return false;
    if (*at == 'e' || *at == 'E') {
        at++;
        at += (*at == '-' || *at == '+');
        if (!skip_digits(at, &at))
            return false;
    }
    if (*at != '\0')
        return false;
    errno = 0;
    char *end = nullptr;
    const double read = strtod(text, &end);
    if (end != at)
        return false;
    // A range error is a value past double's range, or one below it: read
    // as 0, it is refused; a subnormal value is kept (the writers write
    // them).
    if (!std::isfinite(read) || (errno == ERANGE && read == 0))
        return false;
    if (value)
        *value = read;
    return true;
}

bool typed_hex_number(const char *text, bool prefix_optional, unsigned long long most,
                      unsigned long long *value)
{
    if (!text)
        return false;
    const char *at = text;
    if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X'))
        at += 2;
    else if (!prefix_optional)
        return false;
    if (!isxdigit((unsigned char)*at))
        return false;
    for (const char *digit = at; *digit; digit++)
        if (!isxdigit((unsigned char)*digit))
            return false;
    errno = 0;
    const unsigned long long read = strtoull(at, nullptr, 16);
    if (errno == ERANGE || read > most)
        return false;
    if (value)
        *value = read;
    return true;
}
