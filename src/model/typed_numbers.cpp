// typed_numbers.cpp: reading a number as it was typed.
#include "model/typed_numbers.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>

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

const char *after_blanks(const char *text)
{
    while (isspace((unsigned char)*text))
        text++;
    return text;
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

namespace {

enum class RealForm { Read, NotTheForm, PastRange, BelowRange };

// A decimal real as typed_real_number describes it; the value into *value
// when it is read.
RealForm read_real(const char *text, double *value, Blanks blanks)
{
    if (blanks == Blanks::Around)
        text = after_blanks(text);
    // The form first: strtod would also take blanks, hexadecimal, "nan"
    // and "inf", and read "1e" as 1.
    const char *at = text + (*text == '-' || *text == '+');
    int digits = skip_digits(at, &at);
    if (*at == '.')
        digits += skip_digits(at + 1, &at);
    if (!digits)
        return RealForm::NotTheForm;
    if (*at == 'e' || *at == 'E') {
        at++;
        at += (*at == '-' || *at == '+');
        if (!skip_digits(at, &at))
            return RealForm::NotTheForm;
    }
    if (*(blanks == Blanks::Around ? after_blanks(at) : at) != '\0')
        return RealForm::NotTheForm;
    errno = 0;
    char *end = nullptr;
    const double read = strtod(text, &end);
    if (end != at)
        return RealForm::NotTheForm;
    // A range error is a value past double's range, or one below it that
    // reads as 0; a subnormal value is kept (the writers write them).
    if (!std::isfinite(read))
        return RealForm::PastRange;
    if (errno == ERANGE && read == 0)
        return RealForm::BelowRange;
    *value = read;
    return RealForm::Read;
}

// "nan", "inf" or "infinity", in any case, with a sign or none.
bool names_non_finite(const char *text, Blanks blanks)
{
    if (blanks == Blanks::Around)
        text = after_blanks(text);
    text += (*text == '-' || *text == '+');
    const char *end = text;
    while (isalpha((unsigned char)*end))
        end++;
    if (*(blanks == Blanks::Around ? after_blanks(end) : end) != '\0')
        return false;
    const std::string word(text, end);
    return !strcasecmp(word.c_str(), "nan") || !strcasecmp(word.c_str(), "inf") ||
           !strcasecmp(word.c_str(), "infinity");
}

} // namespace

bool typed_real_number(const char *text, double *value, Blanks blanks)
{
    double read = 0;
    if (!text || read_real(text, &read, blanks) != RealForm::Read)
        return false;
    if (value)
        *value = read;
    return true;
}

TypedFloat typed_float_number(const char *text, float *value, Blanks blanks)
{
    if (!text)
        return TypedFloat::NotNumber;
    double read = 0;
    switch (read_real(text, &read, blanks)) {
    case RealForm::NotTheForm:
        return names_non_finite(text, blanks) ? TypedFloat::NotFinite : TypedFloat::NotNumber;
    case RealForm::PastRange:
        return TypedFloat::NotFinite;
    case RealForm::BelowRange:
        return TypedFloat::NotNumber;
    case RealForm::Read:
        break;
    }
    if (read > FLT_MAX || read < -FLT_MAX)
        return TypedFloat::NotFinite;
    const float narrowed = (float)read;
    // A number that is not 0 is not taken for 0 ("1e-320" scaling by 0).
    if (narrowed == 0 && read != 0)
        return TypedFloat::NotNumber;
    if (value)
        *value = narrowed;
    return TypedFloat::Number;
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
