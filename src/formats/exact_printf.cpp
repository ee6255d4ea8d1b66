// exact_printf.cpp: fprintf for the text model writers, their reals written so that they read back.
#include "formats/exact_printf.h"
#include "model/file_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The largest precision given to number_text_float_f: kNumberTextMax holds
// the "%.*f" digits of any double with that many decimals.
const int kFixedPrecisionMax = 10;

// What one conversion of a printf format holds.
struct Conversion {
    std::string flags_and_width; // as written, '*' replaced by its value
    bool has_width = false;
    int precision = -1;  // -1: none given
    char length[3] = {}; // "", "h", "hh", "l", "ll", "z", "j", "t", "L"
    char letter = 0;
};

// Reads the conversion after a '%' at format, taking '*' widths and
// precisions from args. Results: the text after it.
const char *read_conversion(const char *format, va_list &args, Conversion *conversion)
{
    while (*format && strchr("-+ #0", *format))
        conversion->flags_and_width += *format++;
    if (*format == '*') {
        conversion->flags_and_width += std::to_string(va_arg(args, int));
        conversion->has_width = true;
        format++;
    }
    while (*format >= '0' && *format <= '9') {
        conversion->flags_and_width += *format++;
        conversion->has_width = true;
    }
    if (*format == '.') {
        format++;
        if (*format == '*') {
            conversion->precision = va_arg(args, int);
            format++;
        } else {
            conversion->precision = 0;
            while (*format >= '0' && *format <= '9')
                conversion->precision = conversion->precision * 10 + (*format++ - '0');
        }
    }
    int length = 0;
    while (*format && strchr("hlzjtL", *format) && length < 2)
        conversion->length[length++] = *format++;
    conversion->letter = *format ? *format++ : 0;
    return format;
}

// The conversion's text through snprintf, the argument taken from args by
// the type its letter and length name.
void append_printed(std::string &out, const Conversion &conversion, va_list &args)
{
    std::string spec = "%" + conversion.flags_and_width;
    if (conversion.precision >= 0)
        spec += "." + std::to_string(conversion.precision);
    spec += conversion.length;
    spec += conversion.letter;
    const std::string length = conversion.length;
    char text[512];
    int size = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (conversion.letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'c':
        if (length == "l")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, long));
        else if (length == "ll")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, long long));
        else if (length == "z")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, size_t));
        else if (length == "j")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, intmax_t));
        else if (length == "t")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, ptrdiff_t));
        else
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, int));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (length == "L")
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, long double));
        else
            size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, double));
        break;
    case 'p':
        size = snprintf(text, sizeof text, spec.c_str(), va_arg(args, void *));
        break;
    case 's': {
        // A text of any length: measured first.
        const char *string = va_arg(args, const char *);
        int needed = snprintf(nullptr, 0, spec.c_str(), string);
        if (needed > 0) {
            size_t start = out.size();
            out.resize(start + (size_t)needed + 1);
            snprintf(&out[start], (size_t)needed + 1, spec.c_str(), string);
            out.resize(start + (size_t)needed);
        }
        return;
    }
    case '%':
        out += '%';
        return;
    default:
        return; // no argument is taken for a letter printf does not know
    }
#pragma GCC diagnostic pop
    if (size > 0)
        out.append(text, (size_t)std::min<int>(size, (int)sizeof text - 1));
}

} // namespace

int exact_fprintf(FILE *file, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Kept from call to call: a writer calls this for every vertex, and the
    // text would otherwise be allocated each time.
    static thread_local std::string out;
    out.clear();
    char number[kNumberTextMax];
    while (*format) {
        const char *percent = strchr(format, '%');
        if (!percent) {
            out += format;
            break;
        }
        out.append(format, (size_t)(percent - format));
        Conversion conversion;
        format = read_conversion(percent + 1, args, &conversion);
        const bool plain_real = !conversion.has_width && conversion.flags_and_width.empty() &&
                                conversion.length[0] == 0;
        if (plain_real && conversion.letter == 'g' && conversion.precision < 0) {
            out.append(number, number_text_float_g(number, va_arg(args, double)));
        } else if (plain_real && conversion.letter == 'f' &&
                   conversion.precision <= kFixedPrecisionMax) {
            const int precision = conversion.precision < 0 ? 6 : conversion.precision;
            out.append(number, number_text_float_f(number, va_arg(args, double), precision));
        } else {
            append_printed(out, conversion, args);
        }
    }
    va_end(args);
    if (fwrite(out.data(), 1, out.size(), file) != out.size())
        return -1;
    return (int)out.size();
}
