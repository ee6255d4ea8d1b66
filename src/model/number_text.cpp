// number_text.cpp: numbers as the C formats write them, into a buffer instead of a stream.
#include "model/file_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

// std::to_chars with a precision is specified as printf's conversion in the
// C locale: the general form is "%.*g" (trailing zeros dropped, the exponent
// of at least two digits), the fixed form "%.*f". Without a precision it
// gives the shortest text that from_chars reads back as the same value.

namespace {

// "%g" keeps six significant digits; seventeen give any double back.
const int kGeneralDigits = 6;
const int kDoubleDigits = 17;

bool reads_back_as(const char *begin, const char *end, float value)
{
    float read;
    const std::from_chars_result result = std::from_chars(begin, end, read);
    return result.ec == std::errc() && result.ptr == end && read == value;
}

// The shortest digits that read back as value, laid out as "%.*g" with as
// many digits (at least six) lays them out. Where six digits are enough
// they are the digits "%g" writes, since a float's neighbours lie far closer
// than a unit of the sixth digit (above FLT_MIN): the text is then "%g"'s to
// the letter.
char *shortest_general(char *at, float value)
{
    char scientific[32]; // "-d.dddddddddde-XX"
    const char *end =
        std::to_chars(scientific, scientific + sizeof scientific, value,
                      std::chars_format::scientific)
            .ptr;
    const char *p = scientific;
    if (*p == '-')
        *at++ = *p++;
    const char *mantissa = p;
    char digits[16];
    int digit_count = 0;
    for (; *p != 'e'; p++)
        if (*p != '.')
            digits[digit_count++] = *p;
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);

    if (exponent < -4 || exponent >= std::max(kGeneralDigits, digit_count))
        return std::copy(mantissa, end, at); // "%e"'s layout, as "%g" has it
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy(digits, digits + digit_count, at);
    }
    const int whole = exponent + 1;
    at = std::copy(digits, digits + std::min(whole, digit_count), at);
    if (digit_count <= whole)
        return std::fill_n(at, whole - digit_count, '0');
    *at++ = '.';
    return std::copy(digits + whole, digits + digit_count, at);
}

} // namespace

char *number_text_g(char *at, double value)
{
    return std::to_chars(at, at + kNumberTextMax, value, std::chars_format::general, 6).ptr;
}

char *number_text_f(char *at, double value)
{
    return std::to_chars(at, at + kNumberTextMax, value, std::chars_format::fixed, 6).ptr;
}

char *number_text_float_g(char *at, double value)
{
    const float nearest = (float)value;
    if (!std::isfinite(nearest))
        return number_text_g(at, value);
    // A double between two floats: as many of its own digits as read back
    // as its float, so that none it had before is dropped.
    if ((double)nearest != value) {
        for (int digits = kGeneralDigits; digits <= kDoubleDigits; digits++) {
            char *end =
                std::to_chars(at, at + kNumberTextMax, value, std::chars_format::general, digits)
                    .ptr;
            if (reads_back_as(at, end, nearest))
                return end;
        }
    } else if (nearest != 0 && std::fabs(nearest) < FLT_MIN) {
        // Below FLT_MIN floats lie so far apart that a shorter text than
        // "%g"'s may read back: "%g"'s is kept.
        char *end = number_text_g(at, value);
        if (reads_back_as(at, end, nearest))
            return end;
    }
    return shortest_general(at, nearest);
}

char *number_text_float_f(char *at, double value, int precision)
{
    const float nearest = (float)value;
    const int most = (double)nearest != value ? precision + kDoubleDigits : precision;
    for (int decimals = precision; decimals <= most; decimals++) {
        char *end =
            std::to_chars(at, at + kNumberTextMax, value, std::chars_format::fixed, decimals).ptr;
        if (!std::isfinite(nearest) || reads_back_as(at, end, nearest))
            return end;
    }
    return std::to_chars(at, at + kNumberTextMax, nearest, std::chars_format::fixed).ptr;
}

char *number_text_int(char *at, long long value)
{
    return std::to_chars(at, at + kNumberTextMax, value).ptr;
}

char *number_text_hex(char *at, unsigned value, bool upper)
{
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    const char *digits = upper ? kUpper : kLower;
    char reversed[2 * sizeof value];
    int count = 0;
    do {
        reversed[count++] = digits[value & 0xf];
        value >>= 4;
    } while (value);
    while (count > 0)
        *at++ = reversed[--count];
    return at;
}
