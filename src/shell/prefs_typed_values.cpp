// prefs_typed_values.cpp: a number preference's value read as it was typed,
// the one rule for the preferences file and for scripts' writes.
#include "shell/prefs_rows.h"

#include "model/finite_numbers.h"
#include "model/typed_numbers.h"

#include <tcl.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace prefs_detail {

namespace {

const std::string kIntRange = "an integer from " + std::to_string(INT_MIN) + " to " +
                              std::to_string(INT_MAX);

TypedValue refused(ValueRefusal why, const std::string &words)
{
    TypedValue value;
    value.refusal = why;
    value.words = words;
    return value;
}

TypedValue taken(double number)
{
    TypedValue value;
    value.number = number;
    return value;
}

std::string quoted(const char *text)
{
    return std::string("'") + text + "'";
}

// A text that is no value: a NaN or an infinity (as strtod reads them) is
// told apart, for it is refused in the words of the commands.
TypedValue no_number(const char *text, const std::string &words)
{
    double number = 0;
    if (text_is_number(text, &number) && !is_finite_number(number))
        return refused(ValueRefusal::NotFinite, "numbers must be finite");
    return refused(ValueRefusal::NotNumber, quoted(text) + " is not " + words);
}

// A real number, as typed; the file's ints keep its whole part.
TypedValue real_value(const char *text)
{
    double number = 0;
    if (!typed_real_number(text, &number))
        return no_number(text, "a number");
    return taken(number);
}

TypedValue int_value(const char *text, ValueSource source)
{
    if (source == ValueSource::Script) {
        long long whole = 0;
        if (!typed_whole_number(text, INT_MIN, INT_MAX, &whole))
            return no_number(text, kIntRange);
        return taken((double)whole);
    }
    TypedValue value = real_value(text);
    if (value.refusal != ValueRefusal::Accepted)
        return value;
    value.number = std::trunc(value.number);
    if (value.number < INT_MIN || value.number > INT_MAX)
        return refused(ValueRefusal::NotNumber, quoted(text) + " is not " + kIntRange);
    return value;
}

// The file's hex values are written "0x%X" and have been read without the
// "0x" too; a script writes 0x... or a decimal, which Tcl's link keeps as
// the same 32 bits.
TypedValue hex_value(const char *text, ValueSource source)
{
    unsigned long long hex = 0;
    long long whole = 0;
    const bool file = source == ValueSource::File;
    if (typed_hex_number(text, file, UINT32_MAX, &hex))
        return taken((double)(int32_t)(uint32_t)hex);
    if (!file && typed_whole_number(text, INT_MIN, UINT32_MAX, &whole))
        return taken((double)(int32_t)(uint32_t)whole);
    return refused(ValueRefusal::NotNumber, quoted(text) + " is not a hex value from 0x0 to 0xFFFFFFFF");
}

// TRUE and FALSE in any case in the file, Tcl's boolean words from a
// script, else a number: one whose whole part is not 0 is on.
TypedValue boolean_value(const char *text, ValueSource source)
{
    if (strcasecmp(text, "TRUE") == 0)
        return taken(1);
    if (strcasecmp(text, "FALSE") == 0)
        return taken(0);
    int flag = 0;
    if (source == ValueSource::Script && !text_is_number(text, nullptr) &&
        Tcl_GetBoolean(nullptr, text, &flag) == TCL_OK)
        return taken(flag);
    TypedValue value = real_value(text);
    if (value.refusal == ValueRefusal::Accepted)
        value.number = std::fabs(value.number) >= 1.0 ? 1 : 0;
    return value;
}

} // namespace

TypedValue value_as_typed(const prefspec *spec, const char *text, ValueSource source)
{
    if (!text)
        text = "";
    TypedValue value;
    switch (type_of(spec)) {
    case PrefType::Int:
        value = int_value(text, source);
        break;
    case PrefType::Hex:
        return hex_value(text, source);
    case PrefType::Double:
        value = real_value(text);
        break;
    case PrefType::Boolean:
        return boolean_value(text, source);
    default:
        return refused(ValueRefusal::NotNumber, quoted(text) + " is not a number");
    }
    if (value.refusal != ValueRefusal::Accepted)
        return value;
    // The range holds for the value stored: a field of view of 1e-30 read
    // into an int is 0.
    if (const char *range = range_refusal(spec, value.number))
        return refused(ValueRefusal::OutOfRange, std::string(text) + " is not " + range);
    if (value.number < 0 && is_count(spec))
        return refused(ValueRefusal::OutOfRange, std::string(text) + " is not 0 or more");
    return value;
}

} // namespace prefs_detail
