// number_text.cpp: numbers as the C formats write them, into a buffer instead of a stream.
#include "model/file_text.h"

#include <charconv>

// std::to_chars with a precision is specified as printf's conversion in the
// C locale: the general form is "%.*g" (trailing zeros dropped, the exponent
// of at least two digits), the fixed form "%.*f".

char *number_text_g(char *at, double value)
{
    return std::to_chars(at, at + kNumberTextMax, value, std::chars_format::general, 6).ptr;
}

char *number_text_f(char *at, double value)
{
    return std::to_chars(at, at + kNumberTextMax, value, std::chars_format::fixed, 6).ptr;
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
