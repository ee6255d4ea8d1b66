// file_numbers.cpp: numbers read from model files, refused when they are not finite.
#include "model/file_text.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <charconv>
#include <climits>
#include <cstdint>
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

// Powers of ten that float and double hold exactly, and the mantissas
// below which they hold every whole number.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
template <typename Real> struct Exact;
template <> struct Exact<float> {
    static constexpr int kPowers = 10;
    static constexpr uint64_t kMantissa = 1ull << 24;
};
template <> struct Exact<double> {
    static constexpr int kPowers = 22;
    static constexpr uint64_t kMantissa = 1ull << 53;
};

// A decimal without an exponent ("-12.5", ".5", "7.") whose digits, the
// point left out, make a whole number the type holds exactly, and at most
// as many decimals as there are exact powers of ten: one division of two
// exact values then rounds it once, as the C conversion does. Results:
// false, with nothing set, for any other text.
template <typename Real> bool scan_short_decimal(const char *start, Real *value, const char **end)
{
    const char *p = start + (*start == '-');
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    for (; is_digit(*p); p++, digits++)
        mantissa = mantissa * 10 + (uint64_t)(*p - '0');
    if (*p == '.')
        for (p++; is_digit(*p); p++, digits++, decimals++)
            mantissa = mantissa * 10 + (uint64_t)(*p - '0');
    // Nineteen digits cannot overflow the mantissa.
    if (digits == 0 || digits > 19 || mantissa >= Exact<Real>::kMantissa ||
        decimals > Exact<Real>::kPowers || *p == 'e' || *p == 'E')
        return false;
    Real read = (Real)mantissa / (Real)kExactPowers[decimals];
    *value = *start == '-' ? -read : read;
    *end = p;
    return true;
}

// Model files hold decimal numbers: the hexadecimal forms strtof and strtod
// also take ("0x10", "0x1p3") are no number here, so that every reader
// tells them as it tells any word it cannot read, rather than taking one
// reader's 16 for another's fault. strtof and strtod take "nan", "inf" and
// "infinity", and give an infinity for a decimal beyond the type's range:
// every reader gets the same answer for all of them. Short plain decimals
// are read directly, and std::from_chars reads the other plain decimal forms ("-1.5e3") to the
// same value and end, faster: those go through it, the rest (a '+', a
// letter, "0x", a value out of range) through the C conversion.
template <typename Real, typename Convert>
NumberScan scan(const char *text, Real *value, const char **end, Convert convert)
{
    const char *start = text;
    while (is_c_space(*start))
        start++;
    const char *unsigned_start = start + (*start == '-' || *start == '+');
    if (unsigned_start[0] == '0' && (unsigned_start[1] | 0x20) == 'x') {
        if (end)
            *end = text;
        return NumberScan::None;
    }
    const char *digits = start + (*start == '-');
    const bool decimal =
        is_digit(*digits) || (digits[0] == '.' && is_digit(digits[1]));
    const char *short_end;
    if (decimal && scan_short_decimal(start, value, &short_end)) {
        if (end)
            *end = short_end;
        return NumberScan::Read;
    }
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
    for (VorlObject *object : object_tree_preorder(root)) {
        bool ok = is_finite_point(object->loc);
        for (int i = 0; i < 9 && ok; i++)
            ok = is_finite_number(object->rot[i]);
        for (listitem *link = object->vertexlist; link && ok; link = link->next)
            ok = is_finite_point(static_cast<Vertex *>(link->data)->position);
        if (!ok)
            return object;
    }
    return nullptr;
}
