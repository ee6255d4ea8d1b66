// file_numbers.cpp: numbers read from model files, refused when they are not finite.
#include "model/model.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// White space as the C locale's isspace has it.
bool is_c_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The characters a decimal number without a '+' can hold.
bool is_decimal_char(char c)
{
    return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
}

// The C locale's strtof and strtod.
locale_t c_locale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return locale;
}
float c_strtof(const char *text, char **end)
{
    return strtof_l(text, end, c_locale());
}
double c_strtod(const char *text, char **end)
{
    return strtod_l(text, end, c_locale());
}

// strtof and strtod take "nan", "inf", "infinity" and hexadecimal forms, and
// give an infinity for a decimal beyond the type's range: every reader gets
// the same answer for all of them. std::from_chars reads the plain decimal
// forms ("-1.5e3", ".5", "7.") to the same value and end, faster: those go
// through it, the rest (a '+', a letter, "0x", a value out of range) through
// the C conversion.
template <typename Real, typename Convert>
NumberScan scan(const char *text, Real *value, const char **end, Convert convert)
{
    const char *start = text;
    while (is_c_space(*start))
        start++;
    const char *digits = start + (*start == '-');
    const bool decimal = is_digit(*digits) ? !(digits[0] == '0' && (digits[1] | 0x20) == 'x')
                                           : digits[0] == '.' && is_digit(digits[1]);
    if (decimal) {
        const char *last = digits;
        while (is_decimal_char(*last))
            last++;
        Real read;
        std::from_chars_result result = std::from_chars(start, last, read);
        if (result.ec == std::errc() && std::isfinite(read)) {
            if (end)
                *end = result.ptr;
            *value = read;
            return NumberScan::Read;
        }
    }
    char *after = nullptr;
    Real read = convert(text, &after);
    if (end)
        *end = after;
    if (after == text)
        return NumberScan::None;
    if (!std::isfinite(read))
        return NumberScan::NotFinite;
    *value = read;
    return NumberScan::Read;
}

} // namespace

NumberScan number_scan_float(const char *text, float *value, const char **end)
{
    return scan(text, value, end, c_strtof);
}

NumberScan number_scan_double(const char *text, double *value, const char **end)
{
    return scan(text, value, end, c_strtod);
}

NumberScan number_scan_whole(const char *text, long long *value, const char **end)
{
    const char *p = text;
    while (is_c_space(*p))
        p++;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (!is_digit(*p)) {
        if (end)
            *end = text;
        return NumberScan::None;
    }
    // Counted towards the negative end, which reaches one further.
    long long read = 0;
    bool beyond = false;
    for (; is_digit(*p); p++) {
        const int digit = *p - '0';
        if (read < (LLONG_MIN + digit) / 10)
            beyond = true;
        else
            read = read * 10 - digit;
    }
    if (beyond)
        *value = negative ? LLONG_MIN : LLONG_MAX;
    else
        *value = negative ? read : read == LLONG_MIN ? LLONG_MAX : -read;
    if (end)
        *end = p;
    return NumberScan::Read;
}

int number_scan_floats(const char *text, float *values, int max, NumberScan *failure,
                       const char **stopped)
{
    int read = 0;
    *failure = NumberScan::Read;
    while (read < max) {
        const char *end = text;
        NumberScan scanned = number_scan_float(text, &values[read], &end);
        if (scanned != NumberScan::Read) {
            *failure = scanned;
            if (stopped)
                *stopped = text;
            break;
        }
        read++;
        text = end;
    }
    return read;
}

const char *number_scan_reason(NumberScan scan)
{
    return scan == NumberScan::NotFinite ? "a number that is not finite (nan, inf or too large)"
                                         : "no number";
}

VorlObject *object_tree_find_non_finite(VorlObject *root)
{
    if (!root)
        return nullptr;
    auto finite = [](const point3_t &p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    for (VorlObject *object : object_tree_preorder(root)) {
        bool ok = finite(object->loc);
        for (int i = 0; i < 9 && ok; i++)
            ok = std::isfinite(object->rot[i]);
        for (listitem *link = object->vertexlist; link && ok; link = link->next)
            ok = finite(static_cast<Vertex *>(link->data)->position);
        if (!ok)
            return object;
    }
    return nullptr;
}
